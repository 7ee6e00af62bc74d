-- Nutritional assessment sheets (their items are TNutritionalAssessment_Items). A sheet belongs to
-- its patient by the patient's key; the name is kept as printed.

CREATE TABLE TNutritionalAssessment (
  cNA_ID {KEY},
  cNACode VARCHAR(30) NOT NULL DEFAULT '',
  cPatientID INTEGER NOT NULL DEFAULT -1,
  cName VARCHAR(50) NOT NULL DEFAULT '',
  cGender VARCHAR(10) NOT NULL DEFAULT '',
  cAge INTEGER NOT NULL DEFAULT 0,
  cDept VARCHAR(100) NOT NULL DEFAULT '',
  cBed_No VARCHAR(20) NOT NULL DEFAULT '',
  cCase_No VARCHAR(50) NOT NULL DEFAULT '',
  cYypjjg TEXT NOT NULL DEFAULT '',
  cYy_doc VARCHAR(50) NOT NULL DEFAULT '',
  cCreatorID INTEGER NOT NULL DEFAULT -1,
  cCreatDatetime {DATETIME},
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperatorDatetime {DATETIME}
);
CREATE UNIQUE INDEX UX_TNutritionalAssessment_Code ON TNutritionalAssessment (cNACode);
CREATE INDEX IX_TNutritionalAssessment_Patient ON TNutritionalAssessment (cPatientID);
CREATE INDEX IX_TNutritionalAssessment_Name ON TNutritionalAssessment (cName);
