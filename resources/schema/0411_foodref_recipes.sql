-- Standard recipes and their ingredient lines. Nutrient columns hold one serving's values in the
-- units of the food table's columns of the same name; line weights (cYlzl, cYljgqz) are in kg,
-- prices in yuan (unit price per kg).
CREATE TABLE TRecipe (
  cRID {KEY},
  cCa {FLOAT} DEFAULT 0, cCh {FLOAT} DEFAULT 0, cCHO {FLOAT} DEFAULT 0,
  cCreatDatetime {DATETIME}, cCreatorID INTEGER DEFAULT -1,
  cCu {FLOAT} DEFAULT 0, cDf {FLOAT} DEFAULT 0, cEncal {FLOAT} DEFAULT 0, cEnJ {FLOAT} DEFAULT 0,
  cFA {FLOAT} DEFAULT 0, cFat {FLOAT} DEFAULT 0, cFe {FLOAT} DEFAULT 0, cJgfs {FLOAT} DEFAULT 1,
  cK {FLOAT} DEFAULT 0, cMfhf {FLOAT} DEFAULT 0, cMfzl {FLOAT} DEFAULT 0, cMg {FLOAT} DEFAULT 0,
  cMn {FLOAT} DEFAULT 0, cNa {FLOAT} DEFAULT 0, cName VARCHAR(50) DEFAULT '', cNn {FLOAT} DEFAULT 0,
  cOperatorDatetime {DATETIME}, cOperatorID INTEGER DEFAULT -1,
  cP {FLOAT} DEFAULT 0, cPCc {FLOAT} DEFAULT 0, cPCf {FLOAT} DEFAULT 0, cPCp {FLOAT} DEFAULT 0,
  cPro {FLOAT} DEFAULT 0, cPtff VARCHAR(100) DEFAULT '', cPthzL {FLOAT} DEFAULT 0, cPthzS {FLOAT} DEFAULT 0,
  cPtnbwd {FLOAT} DEFAULT 0, cPtqzz {FLOAT} DEFAULT 0, cPtsj {FLOAT} DEFAULT 0, cPtwd {FLOAT} DEFAULT 0,
  cRCode VARCHAR(20) NOT NULL, cSbmc VARCHAR(100) DEFAULT '', cScbz TEXT DEFAULT '', cSe {FLOAT} DEFAULT 0,
  cSlsj {FLOAT} DEFAULT 0, cSpmc VARCHAR(100) DEFAULT '', cVA {FLOAT} DEFAULT 0, cVB1 {FLOAT} DEFAULT 0,
  cVB2 {FLOAT} DEFAULT 0, cVC {FLOAT} DEFAULT 0, cVE {FLOAT} DEFAULT 0, cXsjg {FLOAT} DEFAULT 0,
  cZfy {FLOAT} DEFAULT 0, cZn {FLOAT} DEFAULT 0
);
CREATE INDEX IX_TRecipe_Code ON TRecipe (cRCode);

CREATE TABLE TRecipeItems (
  cRI_ID {KEY},
  cCreatDatetime {DATETIME}, cCreatorID INTEGER DEFAULT -1,
  cJgsh {FLOAT} DEFAULT 0,
  cOperatorDatetime {DATETIME}, cOperatorID INTEGER DEFAULT -1,
  cPtsh {FLOAT} DEFAULT 0,
  cRecipeID INTEGER DEFAULT -1,
  cYlbz VARCHAR(200) DEFAULT '', cYldj {FLOAT} DEFAULT 0, cYldm VARCHAR(20) DEFAULT '',
  cYljgqz {FLOAT} DEFAULT 0, cYlmc VARCHAR(100) DEFAULT '', cYlzj {FLOAT} DEFAULT 0, cYlzl {FLOAT} DEFAULT 0
);
CREATE INDEX IX_TRecipeItems_Recipe ON TRecipeItems (cRecipeID);

-- Nutrition menus (a day's dishes made of standard recipes) and their lines; a recipe that a
-- menu line uses cannot be deleted.
CREATE TABLE TMenu (
  cID {KEY},
  cMenuCode VARCHAR(20) NOT NULL, cSpmc VARCHAR(100) DEFAULT '',
  cEncal {FLOAT} DEFAULT 0, cEnJ {FLOAT} DEFAULT 0, cPro {FLOAT} DEFAULT 0, cPCp {FLOAT} DEFAULT 0,
  cFat {FLOAT} DEFAULT 0, cPCf {FLOAT} DEFAULT 0, cCHO {FLOAT} DEFAULT 0, cPCc {FLOAT} DEFAULT 0,
  cDf {FLOAT} DEFAULT 0, cCh {FLOAT} DEFAULT 0, cVA {FLOAT} DEFAULT 0, cVB1 {FLOAT} DEFAULT 0,
  cVB2 {FLOAT} DEFAULT 0, cNn {FLOAT} DEFAULT 0, cVC {FLOAT} DEFAULT 0, cVE {FLOAT} DEFAULT 0,
  cFA {FLOAT} DEFAULT 0, cCa {FLOAT} DEFAULT 0, cP {FLOAT} DEFAULT 0, cK {FLOAT} DEFAULT 0,
  cNa {FLOAT} DEFAULT 0, cMg {FLOAT} DEFAULT 0, cFe {FLOAT} DEFAULT 0, cZn {FLOAT} DEFAULT 0,
  cSe {FLOAT} DEFAULT 0, cCu {FLOAT} DEFAULT 0, cMn {FLOAT} DEFAULT 0,
  cZc_encal {FLOAT} DEFAULT 0, cWuc_encal {FLOAT} DEFAULT 0, cJc_encal {FLOAT} DEFAULT 0, cWanc_encal {FLOAT} DEFAULT 0,
  cCreatorID INTEGER DEFAULT -1, cCreatDatetime {DATETIME}, cOperatorID INTEGER DEFAULT -1, cOperatorDatetime {DATETIME}
);
CREATE INDEX IX_TMenu_Code ON TMenu (cMenuCode);
CREATE TABLE TMenuItems (
  cMI_ID {KEY},
  cMenuID INTEGER DEFAULT -1, cCb VARCHAR(20) DEFAULT '', cRecipeID INTEGER DEFAULT -1,
  cMffs {FLOAT} DEFAULT 0, cMfzl {FLOAT} DEFAULT 0,
  cCreatorID INTEGER DEFAULT -1, cCreatDatetime {DATETIME}, cOperatorID INTEGER DEFAULT -1, cOperatorDatetime {DATETIME}
);
CREATE INDEX IX_TMenuItems_Menu ON TMenuItems (cMenuID);
CREATE INDEX IX_TMenuItems_Recipe ON TMenuItems (cRecipeID);
