-- Visit records: dated notes about one patient. A patient with visit records cannot be deleted.

CREATE TABLE TMedicalRecord (
  cID {KEY},
  cPatientID INTEGER DEFAULT -1,
  cTitle VARCHAR(100) DEFAULT '',
  cContent TEXT DEFAULT '',
  cCreatorID INTEGER DEFAULT -1,
  cCreatDatetime {DATETIME},
  cOperatorID INTEGER DEFAULT -1,
  cOperatorDatetime {DATETIME}
);
CREATE INDEX IX_TMedicalRecord_Patient ON TMedicalRecord (cPatientID);
