-- Knowledge base: articles, their stored attachment files and the articles handed out to patients.

CREATE TABLE TKnowledge (
  cID {KEY},
  cCatalogID INTEGER DEFAULT -1,
  cTitle VARCHAR(200) DEFAULT '',
  cContent TEXT DEFAULT '',
  cCreatorID INTEGER DEFAULT -1,
  cCreatDatetime {DATETIME},
  cOperatorID INTEGER DEFAULT -1,
  cOperatorDatetime {DATETIME},
  cFileID INTEGER DEFAULT -1
);

CREATE TABLE TFiles (
  object_id {KEY},
  object_key VARCHAR(40) DEFAULT '',
  cFileName VARCHAR(260) DEFAULT '',
  object_Data {BLOB},
  cOperateDate {DATETIME},
  cOperatorID INTEGER DEFAULT -1
);
CREATE UNIQUE INDEX UX_TFiles_Key ON TFiles (object_key);

CREATE TABLE TPatientKnowledge (
  cID {KEY},
  cPatientID INTEGER DEFAULT -1,
  cKnowledgeID INTEGER DEFAULT -1,
  cCreatorID INTEGER DEFAULT -1,
  cCreatDatetime {DATETIME},
  cOperatorID INTEGER DEFAULT -1,
  cOperatorDatetime {DATETIME},
  cFileID INTEGER DEFAULT -1
);
CREATE INDEX IX_TPatientKnowledge_Patient ON TPatientKnowledge (cPatientID);
