-- The organisation: departments, the department each employee belongs to and the employee's
-- posts inside the organisation, and the four kinds of record a person (BaseLinkMan) carries:
-- outside work history, education, family and addresses, related persons.
-- Rows are never removed (cDeleteFlag); dates without a value are NULL. Owner keys are indexed:
-- every list and every delete check reads the rows of one owner.

CREATE TABLE BaseDepartment (
  cID {KEY},
  cCode VARCHAR(20) NOT NULL DEFAULT '',
  cShortName VARCHAR(100) NOT NULL DEFAULT '',
  cMnemonicCode VARCHAR(50) NOT NULL DEFAULT '',
  cSurname VARCHAR(100) NOT NULL DEFAULT '',
  cLeaderID INTEGER NOT NULL DEFAULT -1,
  cAbstract VARCHAR(128) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cAscriptionCount INTEGER NOT NULL DEFAULT 0,
  cStartTime {DATE},
  cEndTime {DATE},
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
-- A deleted department's code carries a deletion prefix; live codes are unique.
CREATE UNIQUE INDEX UX_BaseDepartment_Code ON BaseDepartment (cCode) WHERE cDeleteFlag = 0;

CREATE TABLE BaseEmployeeDepartment (
  cID {KEY},
  cEmployeeID INTEGER NOT NULL,
  cDepartmentID INTEGER NOT NULL,
  cJob VARCHAR(100) NOT NULL DEFAULT '',
  cJobState VARCHAR(50) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
CREATE INDEX IX_BaseEmployeeDepartment_Employee ON BaseEmployeeDepartment (cEmployeeID);
CREATE INDEX IX_BaseEmployeeDepartment_Department ON BaseEmployeeDepartment (cDepartmentID);

CREATE TABLE BaseEmployeeWork (
  cID {KEY},
  cEmployeeID INTEGER NOT NULL,
  cDepartmentID INTEGER NOT NULL DEFAULT -1,
  cStartTime {DATE},
  cEndTime {DATE},
  cDuty VARCHAR(100) NOT NULL DEFAULT '',
  cBehave VARCHAR(500) NOT NULL DEFAULT '',
  cInfoSource VARCHAR(200) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
CREATE INDEX IX_BaseEmployeeWork_Employee ON BaseEmployeeWork (cEmployeeID);
CREATE INDEX IX_BaseEmployeeWork_Department ON BaseEmployeeWork (cDepartmentID);

CREATE TABLE BaseLinkWork (
  cID {KEY},
  cLinkmanID INTEGER NOT NULL,
  cTrade VARCHAR(100) NOT NULL DEFAULT '',
  cStartTime {DATE},
  cEndTime {DATE},
  cDuty VARCHAR(100) NOT NULL DEFAULT '',
  cCompanyName VARCHAR(200) NOT NULL DEFAULT '',
  cBehave VARCHAR(500) NOT NULL DEFAULT '',
  cInfoSource VARCHAR(200) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
CREATE INDEX IX_BaseLinkWork_Person ON BaseLinkWork (cLinkmanID);

CREATE TABLE BaseLinkEducation (
  cID {KEY},
  cLinkmanID INTEGER NOT NULL,
  cStartTime {DATE},
  cEndTime {DATE},
  cDegree VARCHAR(100) NOT NULL DEFAULT '',
  cSchool VARCHAR(200) NOT NULL DEFAULT '',
  cBehave VARCHAR(500) NOT NULL DEFAULT '',
  cInfoSource VARCHAR(200) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
CREATE INDEX IX_BaseLinkEducation_Person ON BaseLinkEducation (cLinkmanID);

CREATE TABLE BaseLinkFamily (
  cID {KEY},
  cLinkmanID INTEGER NOT NULL,
  cAddress1 VARCHAR(200) NOT NULL DEFAULT '',
  cAddress2 VARCHAR(200) NOT NULL DEFAULT '',
  cAddress3 VARCHAR(200) NOT NULL DEFAULT '',
  cTelNum VARCHAR(50) NOT NULL DEFAULT '',
  cDakNum VARCHAR(20) NOT NULL DEFAULT '',
  cInfoSource VARCHAR(200) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
CREATE INDEX IX_BaseLinkFamily_Person ON BaseLinkFamily (cLinkmanID);

-- cLinkID owns the entry; cLinkmanid is the related person.
CREATE TABLE BaseLinkRelation (
  cID {KEY},
  cLinkID INTEGER NOT NULL,
  cLinkmanid INTEGER NOT NULL DEFAULT 0,
  cLinkRelation VARCHAR(100) NOT NULL DEFAULT '',
  cInfoSource VARCHAR(200) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDateTime {DATETIME},
  cCreateDatetime {DATETIME},
  cCreatorID INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX IX_BaseLinkRelation_Owner ON BaseLinkRelation (cLinkID);
CREATE INDEX IX_BaseLinkRelation_Person ON BaseLinkRelation (cLinkmanid);
