-- Menu assessments: which patient was given which menu, evaluated against which DRIs standard row;
-- and the compared nutrients of one evaluation run, keyed by the run's GUID.

CREATE TABLE TMenuAssessment (
  cID {KEY},
  cPatientID INTEGER DEFAULT -1,
  cMenuType INTEGER DEFAULT -1,
  cMenuID INTEGER DEFAULT -1,
  cDRIsID INTEGER DEFAULT -1,
  cCreatorID INTEGER DEFAULT -1,
  cCreatDatetime {DATETIME},
  cOperatorID INTEGER DEFAULT -1,
  cOperatorDatetime {DATETIME}
);
CREATE INDEX IX_TMenuAssessment_DRIs ON TMenuAssessment (cDRIsID);
CREATE INDEX IX_TMenuAssessment_Patient ON TMenuAssessment (cPatientID);

CREATE TABLE TMenuAssessmentResult (
  cID {KEY},
  cGUID VARCHAR(38) DEFAULT '',
  cItemName VARCHAR(50) DEFAULT '',
  cStandardValue {FLOAT} DEFAULT 0,
  cValue {FLOAT} DEFAULT 0,
  cPercent {FLOAT} DEFAULT 0,
  cAdjustValue {FLOAT} DEFAULT 0,
  cCreatorID INTEGER DEFAULT -1,
  cCreatDatetime {DATETIME},
  cOperatorID INTEGER DEFAULT -1,
  cOperatorDatetime {DATETIME}
);
CREATE INDEX IX_TMenuAssessmentResult_GUID ON TMenuAssessmentResult (cGUID);
