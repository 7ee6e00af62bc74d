-- Items of the nutritional assessment sheets.

CREATE TABLE TNutritionalAssessment_Items (
  cNAI_ID {KEY},
  cNutritionalAssessment_ID INTEGER DEFAULT -1,
  cItem VARCHAR(100) DEFAULT '',
  cResult {FLOAT} DEFAULT 0,
  cUnit VARCHAR(50) DEFAULT '',
  cPjjg VARCHAR(500) DEFAULT '',
  cCkz VARCHAR(500) DEFAULT '',
  cIsOK {BOOL} DEFAULT 0,
  cCreatorID INTEGER DEFAULT -1,
  cCreatDatetime {DATETIME},
  cOperatorID INTEGER DEFAULT -1,
  cOperatorDatetime {DATETIME},
  cReferTo VARCHAR(200) DEFAULT '',
  cShowOrder INTEGER DEFAULT 0,
  ckeyword VARCHAR(50) DEFAULT '',
  cIsSystem INTEGER DEFAULT 0,
  cShowInReport INTEGER DEFAULT 0,
  cData TEXT DEFAULT ''
);
CREATE INDEX IX_TNutritionalAssessment_Items_Sheet ON TNutritionalAssessment_Items (cNutritionalAssessment_ID);
