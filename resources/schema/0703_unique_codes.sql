-- Codes that must stay unique when several workstations save at once: patient numbers, recipe
-- codes and the names of live accounts (letter case ignored, as the login looks them up). A check
-- before the insert gives the message; these indexes give the truth.
--
-- Databases written before the indexes may hold codes two workstations gave out at the same
-- moment. The oldest row keeps its code; each later one is renamed so that the index can be
-- built: a patient takes the next numbers above the highest, a recipe and an account get their
-- key appended ("4Z00007-12", "zhang#5"), which the operator can then change.

--@sqlite CREATE TEMPORARY TABLE TmpPatientRecode AS SELECT D.cID AS cID, COALESCE((SELECT MAX(CAST(cPatientCode AS INTEGER)) FROM TPatientInfo WHERE LENGTH(cPatientCode) = 10 AND cPatientCode NOT GLOB '*[^0-9]*'), 0) + ROW_NUMBER() OVER (ORDER BY D.cID) AS cNumber FROM TPatientInfo D WHERE D.cPatientCode <> '' AND EXISTS (SELECT 1 FROM TPatientInfo E WHERE E.cPatientCode = D.cPatientCode AND E.cID < D.cID);
--@pg CREATE TEMPORARY TABLE TmpPatientRecode AS SELECT D.cID AS cID, COALESCE((SELECT MAX(CAST(cPatientCode AS BIGINT)) FROM TPatientInfo WHERE cPatientCode ~ '^[0-9]{10}$'), 0) + ROW_NUMBER() OVER (ORDER BY D.cID) AS cNumber FROM TPatientInfo D WHERE D.cPatientCode <> '' AND EXISTS (SELECT 1 FROM TPatientInfo E WHERE E.cPatientCode = D.cPatientCode AND E.cID < D.cID);
UPDATE TPatientInfo SET cPatientCode = (SELECT SUBSTR('0000000000' || CAST(R.cNumber AS VARCHAR(20)), LENGTH(CAST(R.cNumber AS VARCHAR(20))) + 1) FROM TmpPatientRecode R WHERE R.cID = TPatientInfo.cID) WHERE cID IN (SELECT cID FROM TmpPatientRecode);
DROP TABLE TmpPatientRecode;

UPDATE TRecipe SET cRCode = SUBSTR(cRCode, 1, 11) || '-' || CAST(cRID AS VARCHAR(8)) WHERE EXISTS (SELECT 1 FROM TRecipe R WHERE R.cRCode = TRecipe.cRCode AND R.cRID < TRecipe.cRID);

UPDATE BaseAuthorization SET cAccount = SUBSTR(cAccount, 1, 40) || '#' || CAST(cID AS VARCHAR(9)) WHERE cDeleteFlag = 0 AND EXISTS (SELECT 1 FROM BaseAuthorization B WHERE B.cDeleteFlag = 0 AND lower(B.cAccount) = lower(BaseAuthorization.cAccount) AND B.cID < BaseAuthorization.cID);

-- Patients without a number (rows another program wrote) are left alone.
CREATE UNIQUE INDEX UX_TPatientInfo_Code ON TPatientInfo (cPatientCode) WHERE cPatientCode <> '';
DROP INDEX IX_TRecipe_Code;
CREATE UNIQUE INDEX UX_TRecipe_Code ON TRecipe (cRCode);
CREATE UNIQUE INDEX UX_BaseAuthorization_Account ON BaseAuthorization (lower(cAccount)) WHERE cDeleteFlag = 0;
