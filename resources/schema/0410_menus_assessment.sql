-- Menu assessments: which patient was given which menu, evaluated against which DRIs standard row.
-- A DRIs row named by cDRIsID cannot be deleted, and survives a re-import of its sex.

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
