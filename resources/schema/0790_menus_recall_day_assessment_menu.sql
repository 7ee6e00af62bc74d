-- One 24-hour recall per patient and day: the recalled day is stored as the date at 00:00, and a
-- unique index stops a second recall of the same day that two workstations save at the same
-- moment. Assessments are looked up by the menu they name (the menu delete checks, the one-day
-- menu that goes with its last assessment).

--@sqlite UPDATE T24hDietaryRecall SET cDate = SUBSTR(cDate, 1, 10) || ' 00:00:00' WHERE cDate IS NOT NULL AND LENGTH(cDate) > 10;
--@pg UPDATE T24hDietaryRecall SET cDate = date_trunc('day', cDate) WHERE cDate IS NOT NULL;
DROP INDEX IX_T24hDietaryRecall_Patient;
CREATE UNIQUE INDEX UX_T24hDietaryRecall_Day ON T24hDietaryRecall (cPatientID, cDate);
CREATE INDEX IX_TMenuAssessment_Menu ON TMenuAssessment (cMenuType, cMenuID);
