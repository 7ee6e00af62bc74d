-- Base data: every person the system knows (employees cType 1, contact persons cType 2). Its key
-- is the person key stored as cOperatorID, cCreatorID and BaseAuthorization.cLinkmanID; cShow is
-- the name shown wherever a person is named. Dates without a value are NULL.

CREATE TABLE BaseLinkMan (
  cID {KEY},
  cCode VARCHAR(20) NOT NULL DEFAULT '',
  cMnemonicCode VARCHAR(50) NOT NULL DEFAULT '',
  cSurname VARCHAR(50) NOT NULL DEFAULT '',
  cName VARCHAR(50) NOT NULL DEFAULT '',
  cShow VARCHAR(100) NOT NULL,
  cEnglishTitle VARCHAR(50) NOT NULL DEFAULT '',
  cChinaTitle VARCHAR(50) NOT NULL DEFAULT '',
  cWorkTel VARCHAR(50) NOT NULL DEFAULT '',
  cWorkFax VARCHAR(50) NOT NULL DEFAULT '',
  cHomeTel VARCHAR(50) NOT NULL DEFAULT '',
  cHomeFax VARCHAR(50) NOT NULL DEFAULT '',
  cMobilePhone VARCHAR(50) NOT NULL DEFAULT '',
  cEmail VARCHAR(100) NOT NULL DEFAULT '',
  cInstantMessage VARCHAR(100) NOT NULL DEFAULT '',
  cType SMALLINT NOT NULL DEFAULT 0,
  cWork VARCHAR(100) NOT NULL DEFAULT '',
  cNickName VARCHAR(50) NOT NULL DEFAULT '',
  cMate VARCHAR(50) NOT NULL DEFAULT '',
  cBirthday {DATE},
  cRememberDate {DATE},
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cState SMALLINT NOT NULL DEFAULT 0,
  cAscriptionCount SMALLINT NOT NULL DEFAULT 0,
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
CREATE INDEX IX_BaseLinkMan_Code ON BaseLinkMan (cCode);
CREATE INDEX IX_BaseLinkMan_Show ON BaseLinkMan (cShow);
