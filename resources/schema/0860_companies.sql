-- Trading companies (customers, providers and outsourcing units by three flags), and what each
-- owns: one live finance row, one live tax row and its contact entries (persons of BaseLinkMan
-- filed with the company). Companies, finance and tax rows are never removed (cDeleteFlag);
-- contact entries are. Owner keys are indexed: every load reads the rows of one company.

CREATE TABLE BaseCorporation (
  cID {KEY},
  cCode VARCHAR(20) NOT NULL DEFAULT '',
  cShortName VARCHAR(100) NOT NULL DEFAULT '',
  cMnemonicCode VARCHAR(50) NOT NULL DEFAULT '',
  cName VARCHAR(200) NOT NULL DEFAULT '',
  cCountry VARCHAR(100) NOT NULL DEFAULT '',
  cProvince VARCHAR(100) NOT NULL DEFAULT '',
  cStreet VARCHAR(200) NOT NULL DEFAULT '',
  cOrganizationID VARCHAR(50) NOT NULL DEFAULT '',
  cPostCode VARCHAR(20) NOT NULL DEFAULT '',
  cTel VARCHAR(50) NOT NULL DEFAULT '',
  cFax VARCHAR(50) NOT NULL DEFAULT '',
  cWeb VARCHAR(200) NOT NULL DEFAULT '',
  cExplain VARCHAR(500) NOT NULL DEFAULT '',
  cAbstract VARCHAR(1000) NOT NULL DEFAULT '',
  cIsClient {BOOL} NOT NULL DEFAULT 0,
  cIsProvider {BOOL} NOT NULL DEFAULT 0,
  cIsDepositary {BOOL} NOT NULL DEFAULT 0,
  cAscriptionCount INTEGER NOT NULL DEFAULT 0,
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
-- A deleted company's code carries a deletion prefix; live codes are unique.
CREATE UNIQUE INDEX UX_BaseCorporation_Code ON BaseCorporation (cCode) WHERE cDeleteFlag = 0;

CREATE TABLE BaseCompanyFinance (
  cID {KEY},
  cCompanyID INTEGER NOT NULL,
  cBank VARCHAR(200) NOT NULL DEFAULT '',
  cBankAccount VARCHAR(100) NOT NULL DEFAULT '',
  cAccountMan VARCHAR(100) NOT NULL DEFAULT '',
  cInfoSource VARCHAR(200) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
CREATE INDEX IX_BaseCompanyFinance_Company ON BaseCompanyFinance (cCompanyID);

CREATE TABLE BaseCompanyTax (
  cID {KEY},
  cCompanyID INTEGER NOT NULL,
  cCompanyName VARCHAR(200) NOT NULL DEFAULT '',
  cTel VARCHAR(50) NOT NULL DEFAULT '',
  cAddress VARCHAR(200) NOT NULL DEFAULT '',
  cTax VARCHAR(50) NOT NULL DEFAULT '',
  cBankAccount VARCHAR(100) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
CREATE INDEX IX_BaseCompanyTax_Company ON BaseCompanyTax (cCompanyID);

CREATE TABLE BaseCompanyLinkman (
  cID {KEY},
  cCompanyID INTEGER NOT NULL,
  cLinkManID INTEGER NOT NULL,
  cDuty VARCHAR(100) NOT NULL DEFAULT '',
  cRelation VARCHAR(100) NOT NULL DEFAULT '',
  cDepartment VARCHAR(100) NOT NULL DEFAULT '',
  cOffice VARCHAR(100) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
-- One entry per person and company.
CREATE UNIQUE INDEX UX_BaseCompanyLinkman_Person ON BaseCompanyLinkman (cCompanyID, cLinkManID);
