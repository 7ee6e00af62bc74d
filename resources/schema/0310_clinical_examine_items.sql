-- Evaluation items and their judgement ranges. Creator and operator names are kept as text.
-- A range's bounds are cMinValue and cMaxValue: PostgreSQL reserves cmin and cmax as system
-- column names of every table.

CREATE TABLE TExamineItem (
  cID {KEY},
  cItemName VARCHAR(100) NOT NULL DEFAULT '',
  cItemUnit VARCHAR(50) NOT NULL DEFAULT '',
  cItemNote VARCHAR(1000) NOT NULL DEFAULT '',
  cIsPercent {BOOL} NOT NULL DEFAULT 0,
  cCreator VARCHAR(50) NOT NULL DEFAULT '',
  cCreator_ID INTEGER NOT NULL DEFAULT -1,
  cCreate_Datetime {DATETIME},
  cOperator VARCHAR(50) NOT NULL DEFAULT '',
  cOperator_ID INTEGER NOT NULL DEFAULT -1,
  cOperate_Datetime {DATETIME},
  cKeyword VARCHAR(50) NOT NULL DEFAULT '',
  cIsSystem INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_TExamineItem_Keyword ON TExamineItem (cKeyword);

CREATE TABLE TExamineItem_Details (
  cID {KEY},
  cItemID INTEGER NOT NULL DEFAULT -1,
  cMinValue {FLOAT} NOT NULL DEFAULT 0,
  cMaxValue {FLOAT} NOT NULL DEFAULT 0,
  cResult VARCHAR(200) NOT NULL DEFAULT '',
  cIsLevel {BOOL} NOT NULL DEFAULT 0,
  cReferTo VARCHAR(50) NOT NULL DEFAULT '',
  cCreator VARCHAR(50) NOT NULL DEFAULT '',
  cCreator_ID INTEGER NOT NULL DEFAULT -1,
  cCreate_Datetime {DATETIME},
  cOperator VARCHAR(50) NOT NULL DEFAULT '',
  cOperator_ID INTEGER NOT NULL DEFAULT -1,
  cOperate_Datetime {DATETIME}
);
CREATE INDEX IX_TExamineItem_Details_Item ON TExamineItem_Details (cItemID);
