-- Items (materials and goods) with their shelf life, parts and assembly lines; the price table
-- the item load joins; the purchase, sales and stock item lists; depots with their keepers and
-- places; and the subject catalogue. Items, depots, places and subjects are never removed
-- (cDeleteFlag, a deletion prefix on the code); assembly lines are. Dates without a value are
-- NULL. Owner keys are indexed: the editors read the rows of one owner.

CREATE TABLE BaseItems (
  cID {KEY},
  cItemCode VARCHAR(20) NOT NULL DEFAULT '',
  cShortName VARCHAR(100) NOT NULL DEFAULT '',
  cMnemonicCode VARCHAR(50) NOT NULL DEFAULT '',
  cBarCode VARCHAR(50) NOT NULL DEFAULT '',
  cGoodsName VARCHAR(200) NOT NULL DEFAULT '',
  cModel VARCHAR(100) NOT NULL DEFAULT '',
  cSpec VARCHAR(100) NOT NULL DEFAULT '',
  cProducingArea VARCHAR(100) NOT NULL DEFAULT '',
  cColor VARCHAR(50) NOT NULL DEFAULT '',
  cUnit VARCHAR(50) NOT NULL DEFAULT '',
  cItemDesc VARCHAR(500) NOT NULL DEFAULT '',
  cPackWeight {FLOAT} NOT NULL DEFAULT 0,
  cPackCubage {FLOAT} NOT NULL DEFAULT 0,
  cPackType VARCHAR(50) NOT NULL DEFAULT '',
  cPackQty INTEGER NOT NULL DEFAULT 0,
  cInforSource VARCHAR(200) NOT NULL DEFAULT '',
  cForwardDay INTEGER NOT NULL DEFAULT 0,
  cSellFlag {BOOL} NOT NULL DEFAULT 0,
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cAscriptionCount INTEGER NOT NULL DEFAULT 0,
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperateDate {DATE},
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOther1 VARCHAR(200) NOT NULL DEFAULT '',
  cOther2 VARCHAR(200) NOT NULL DEFAULT '',
  cOther3 VARCHAR(200) NOT NULL DEFAULT '',
  cGoodSortID INTEGER NOT NULL DEFAULT -1,
  cMapMark VARCHAR(100) NOT NULL DEFAULT '',
  cScatterMapMark VARCHAR(100) NOT NULL DEFAULT '',
  cAssemblyAndDisassembly {BOOL} NOT NULL DEFAULT 0
);
-- Live item codes are unique; a deleted item's code carries a deletion prefix.
CREATE UNIQUE INDEX UX_BaseItems_Code ON BaseItems (cItemCode) WHERE cDeleteFlag = 0;

-- Written by no part of this program; the item load reads the price from it.
CREATE TABLE GoodPrice (
  cID {KEY},
  cGoodsID INTEGER NOT NULL,
  cPrice NUMERIC(19,4) NOT NULL DEFAULT 0
);
CREATE INDEX IX_GoodPrice_Goods ON GoodPrice (cGoodsID);

CREATE TABLE BaseProductLife (
  cID {KEY},
  cGoodsID INTEGER NOT NULL,
  cUserfulYear VARCHAR(20) NOT NULL DEFAULT '',
  cUserfulMonth VARCHAR(20) NOT NULL DEFAULT '',
  cStartDay {DATE},
  cEndDay {DATE},
  cCompanyID INTEGER NOT NULL DEFAULT -1,
  cKeepByelaw VARCHAR(500) NOT NULL DEFAULT '',
  cInfoSource VARCHAR(200) NOT NULL DEFAULT '',
  cMemo VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
CREATE INDEX IX_BaseProductLife_Goods ON BaseProductLife (cGoodsID);

CREATE TABLE BaseProductPart (
  cID {KEY},
  cGoodsID INTEGER NOT NULL,
  cPartID INTEGER NOT NULL,
  cInfoSource VARCHAR(200) NOT NULL DEFAULT '',
  cMemo VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATE}
);
CREATE INDEX IX_BaseProductPart_Goods ON BaseProductPart (cGoodsID);

CREATE TABLE AssemblyAndDisassembly (
  cAADID {KEY},
  cAADGoodsID INTEGER NOT NULL,
  cAADPartID INTEGER NOT NULL,
  cAADQry INTEGER NOT NULL DEFAULT 0,
  cAADMemo VARCHAR(500) NOT NULL DEFAULT '',
  cOperateDatetime {DATETIME},
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cCreateDatetime {DATETIME},
  cCreatorID INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX IX_AssemblyAndDisassembly_Goods ON AssemblyAndDisassembly (cAADGoodsID);

CREATE TABLE BasePurchaseItems (
  cID {KEY},
  cGoodsID INTEGER NOT NULL DEFAULT 0,
  cProviderID INTEGER NOT NULL DEFAULT 0,
  cProviderGoodsID VARCHAR(50) NOT NULL DEFAULT '',
  cAgentLevel INTEGER NOT NULL DEFAULT -1,
  cMoneyType VARCHAR(20) NOT NULL DEFAULT '',
  cPrice NUMERIC(19,4) NOT NULL DEFAULT 0,
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cAgio {FLOAT} NOT NULL DEFAULT 1,
  cAscriptionCount INTEGER NOT NULL DEFAULT 0,
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperateDate {DATE},
  cOperatorID INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_BasePurchaseItems_Goods ON BasePurchaseItems (cGoodsID);

CREATE TABLE BaseMarketingItems (
  cID {KEY},
  cGoodsID INTEGER NOT NULL DEFAULT -1,
  cClientID INTEGER NOT NULL DEFAULT -1,
  cClientGoodsCode VARCHAR(50) NOT NULL DEFAULT '',
  cMoneyType VARCHAR(20) NOT NULL DEFAULT '',
  cPrice NUMERIC(19,4) NOT NULL DEFAULT 0,
  cAgio {FLOAT} NOT NULL DEFAULT 1,
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cAscriptionCount INTEGER NOT NULL DEFAULT 0,
  cOperateDate {DATE},
  cOperatorID INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX IX_BaseMarketingItems_Goods ON BaseMarketingItems (cGoodsID);

CREATE TABLE BaseStockItems (
  cID {KEY},
  cGoodsID INTEGER NOT NULL DEFAULT -1,
  cFirstStorageID INTEGER NOT NULL DEFAULT -1,
  cFirstPlaceID INTEGER NOT NULL DEFAULT -1,
  cUpperLimit {FLOAT} NOT NULL DEFAULT 0,
  cLowerLimit {FLOAT} NOT NULL DEFAULT 0,
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cAscriptionCount INTEGER NOT NULL DEFAULT 0,
  cOperateDateTime {DATETIME},
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cCreateDatetime {DATETIME},
  cCreatorID INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX IX_BaseStockItems_Goods ON BaseStockItems (cGoodsID);

CREATE TABLE BaseDepot (
  cID {KEY},
  cCode VARCHAR(20) NOT NULL DEFAULT '',
  cShortName VARCHAR(100) NOT NULL DEFAULT '',
  cMnemonicCode VARCHAR(50) NOT NULL DEFAULT '',
  cName VARCHAR(200) NOT NULL DEFAULT '',
  cCountry VARCHAR(50) NOT NULL DEFAULT '',
  cProvince VARCHAR(50) NOT NULL DEFAULT '',
  cStreet VARCHAR(200) NOT NULL DEFAULT '',
  cPostCode VARCHAR(20) NOT NULL DEFAULT '',
  cTel VARCHAR(50) NOT NULL DEFAULT '',
  cFax VARCHAR(50) NOT NULL DEFAULT '',
  cArea {FLOAT} NOT NULL DEFAULT 0,
  cAscriptionCount INTEGER NOT NULL DEFAULT 0,
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDateTime {DATETIME},
  cCreateDatetime {DATETIME},
  cCreatorID INTEGER NOT NULL DEFAULT -1,
  cIsLocal {BOOL} NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_BaseDepot_Code ON BaseDepot (cCode) WHERE cDeleteFlag = 0;

CREATE TABLE BaseDepotKeeper (
  cID {KEY},
  cEmployeeID INTEGER NOT NULL,
  cDepotID INTEGER NOT NULL,
  cDuty VARCHAR(100) NOT NULL DEFAULT '',
  cJobState VARCHAR(20) NOT NULL DEFAULT '',
  cRemark VARCHAR(500) NOT NULL DEFAULT '',
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperateDatetime {DATETIME},
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cCreateDatetime {DATETIME},
  cCreatorID INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX IX_BaseDepotKeeper_Depot ON BaseDepotKeeper (cDepotID);

CREATE TABLE BaseDepotPart (
  cID {KEY},
  cCode VARCHAR(20) NOT NULL DEFAULT '',
  cDepotID INTEGER NOT NULL,
  cShortName VARCHAR(100) NOT NULL DEFAULT '',
  cMnemonicCode VARCHAR(50) NOT NULL DEFAULT '',
  cName VARCHAR(200) NOT NULL DEFAULT '',
  cCapacity {FLOAT} NOT NULL DEFAULT 0,
  cAscriptionCount INTEGER NOT NULL DEFAULT 0,
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDateTime {DATETIME},
  cCreateDatetime {DATETIME},
  cCreatorID INTEGER NOT NULL DEFAULT -1
);
CREATE INDEX IX_BaseDepotPart_Depot ON BaseDepotPart (cDepotID);
-- A place code is unique among the live places of its depot.
CREATE UNIQUE INDEX UX_BaseDepotPart_Code ON BaseDepotPart (cDepotID, cCode) WHERE cDeleteFlag = 0;

CREATE TABLE BaseSubjectCategary (
  cID {KEY},
  cParentID INTEGER NOT NULL DEFAULT -1,
  cIsLeafNode INTEGER NOT NULL DEFAULT 0,
  cCode VARCHAR(50) NOT NULL DEFAULT '',
  cName VARCHAR(200) NOT NULL DEFAULT '',
  cMnemonicCode VARCHAR(50) NOT NULL DEFAULT '',
  cDesc VARCHAR(500) NOT NULL DEFAULT '',
  cDirection INTEGER NOT NULL DEFAULT 0,
  cRedAccepted {BOOL} NOT NULL DEFAULT 0,
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cAscriptionCount INTEGER NOT NULL DEFAULT 0
);
