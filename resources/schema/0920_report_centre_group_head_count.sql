-- The report centre's group menu reports printed every group for one person: their line query
-- said "1 AS cPrint_Jgfs" and the raw weights times 1, where the group menu editor and the
-- assessment wizard print the head count the member list keeps in the setting
-- ORGANIZATION_MEMBER and the raw weights times it, rounded to three decimals. Their queries now
-- read that setting as those prints do.
UPDATE SystemReports SET cSqlStatement = REPLACE(cSqlStatement, 'ROUND(CAST(TBriefnessMenuItems.cYljgqz * 1 AS NUMERIC), 3) AS cYlzl_Print, 1 AS cPrint_Jgfs', 'ROUND(CAST(TBriefnessMenuItems.cYljgqz * (SELECT CAST(TRIM(S.cValue) AS INTEGER) FROM BaseSystemSetting S WHERE S.cName = ''ORGANIZATION_MEMBER'') AS NUMERIC), 3) AS cYlzl_Print, (SELECT CAST(TRIM(S.cValue) AS INTEGER) FROM BaseSystemSetting S WHERE S.cName = ''ORGANIZATION_MEMBER'') AS cPrint_Jgfs') WHERE cKey IN ('OrganizationMenu', 'OrganizationMenuNA');
-- The standard recipe list shows a line's raw weight as stored, in kilograms (150 g of egg is
-- 0.15), under a title that said grams.
UPDATE SystemReports SET cGridTitle = REPLACE(cGridTitle, 'cYlzl<GRIDSETTING>原料重量(g)', 'cYlzl<GRIDSETTING>原料重量(kg)') WHERE cKey = 'Recipe';
