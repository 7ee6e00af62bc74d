-- Framework: the audit schema (PostgreSQL), the pinyin collation, operator accounts and the
-- system settings.
--@pg CREATE SCHEMA IF NOT EXISTS {LOG};
--@pg CREATE COLLATION IF NOT EXISTS zh (provider = icu, locale = 'zh-u-co-pinyin');

CREATE TABLE BaseAuthorization (
  cID {KEY},
  cLinkmanID INTEGER NOT NULL DEFAULT -1,
  cAccount VARCHAR(50) NOT NULL,
  cPassword VARCHAR(200) NOT NULL DEFAULT '',
  cRole INTEGER NOT NULL DEFAULT 0,
  cState INTEGER NOT NULL DEFAULT 1,
  cRemark VARCHAR(200) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0
);
CREATE INDEX IX_BaseAuthorization_Account ON BaseAuthorization (cAccount);

CREATE TABLE BaseSystemSetting (
  cID {KEY},
  cCode VARCHAR(20) NOT NULL UNIQUE,
  cName VARCHAR(100) NOT NULL,
  cValue VARCHAR(500) NOT NULL DEFAULT ''
);
INSERT INTO BaseSystemSetting (cCode, cName, cValue) VALUES ('0001', 'COMPANY', '');
INSERT INTO BaseSystemSetting (cCode, cName, cValue) VALUES ('0002', 'url', '');
INSERT INTO BaseSystemSetting (cCode, cName, cValue) VALUES ('0003', 'info_file', '');
INSERT INTO BaseSystemSetting (cCode, cName, cValue) VALUES ('0004', 'ORGANIZATION_MEMBER', '0');
