-- The units of measure the evaluation items carry join the "Unit" dictionary, so that the item
-- editor's unit list offers them. A unit the dictionary already holds (by name) is left as it is;
-- each new one takes the next free three-digit code of the type, in the order listed.
--
-- The next code counts only the codes that are whole numbers: a code typed by hand that is not
-- one is skipped.

INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', 'cm', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = 'cm');
INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', 'kg', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = 'kg');
INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', 'kg/m2', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = 'kg/m2');
INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', '%', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = '%');
INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', 'mm', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = 'mm');
INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', 'g', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = 'g');
INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', 'g/L', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = 'g/L');
INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', 'mg', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = 'mg');
INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', 'μmol/L', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = 'μmol/L');
INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', 'μg/L', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = 'μg/L');
INSERT INTO BaseSystemDictionary (cCode, cMemo, cName, cType)
SELECT CASE WHEN n < 10 THEN '00' || CAST(n AS VARCHAR(10)) WHEN n < 100 THEN '0' || CAST(n AS VARCHAR(10))
            ELSE CAST(n AS VARCHAR(10)) END, '', '×10⁹/L', 'Unit'
FROM (SELECT COALESCE(MAX(CAST(cCode AS INTEGER)), 0) + 1 AS n FROM BaseSystemDictionary WHERE cType = 'Unit'
--@pg AND cCode ~ '^[0-9]+$'
--@sqlite AND cCode <> '' AND cCode NOT GLOB '*[^0-9]*'
) next_code
WHERE NOT EXISTS (SELECT 1 FROM BaseSystemDictionary WHERE cType = 'Unit' AND cName = '×10⁹/L');
