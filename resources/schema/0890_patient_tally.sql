-- The number of patients, kept by triggers: the patient register compares it with the rows it
-- holds to notice patients deleted at another workstation (or committed late under a lower key)
-- without counting the whole table at every refresh.

CREATE TABLE TPatientInfoTally (cID INTEGER NOT NULL PRIMARY KEY, cCount INTEGER NOT NULL);
INSERT INTO TPatientInfoTally (cID, cCount) SELECT 1, COUNT(*) FROM TPatientInfo;
--@sqlite CREATE TRIGGER TR_TPatientInfo_TallyInsert AFTER INSERT ON TPatientInfo BEGIN UPDATE TPatientInfoTally SET cCount = cCount + 1 WHERE cID = 1; END;
--@sqlite CREATE TRIGGER TR_TPatientInfo_TallyDelete AFTER DELETE ON TPatientInfo BEGIN UPDATE TPatientInfoTally SET cCount = cCount - 1 WHERE cID = 1; END;
--@pg CREATE FUNCTION FN_TPatientInfo_Tally() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF TG_OP = 'INSERT' THEN UPDATE TPatientInfoTally SET cCount = cCount + 1 WHERE cID = 1; ELSE UPDATE TPatientInfoTally SET cCount = cCount - 1 WHERE cID = 1; END IF; RETURN NULL; END $$;
--@pg CREATE TRIGGER TR_TPatientInfo_Tally AFTER INSERT OR DELETE ON TPatientInfo FOR EACH ROW EXECUTE FUNCTION FN_TPatientInfo_Tally();
