-- 24-hour dietary recalls with their food lines, and the member groups of group catering.

CREATE TABLE T24hDietaryRecall (
  cDR_ID {KEY},
  cPatientID INTEGER DEFAULT -1,
  cDate {DATETIME},
  cQtzfy {FLOAT} DEFAULT 0,
  cEncal {FLOAT} DEFAULT 0,
  cEnJ {FLOAT} DEFAULT 0,
  cPro {FLOAT} DEFAULT 0,
  cPCp {FLOAT} DEFAULT 0,
  cFat {FLOAT} DEFAULT 0,
  cPCf {FLOAT} DEFAULT 0,
  cCHO {FLOAT} DEFAULT 0,
  cPCc {FLOAT} DEFAULT 0,
  cDf {FLOAT} DEFAULT 0,
  cCh {FLOAT} DEFAULT 0,
  cVA {FLOAT} DEFAULT 0,
  cVB1 {FLOAT} DEFAULT 0,
  cVB2 {FLOAT} DEFAULT 0,
  cNn {FLOAT} DEFAULT 0,
  cVC {FLOAT} DEFAULT 0,
  cVE {FLOAT} DEFAULT 0,
  cFA {FLOAT} DEFAULT 0,
  cCa {FLOAT} DEFAULT 0,
  cP {FLOAT} DEFAULT 0,
  cK {FLOAT} DEFAULT 0,
  cNa {FLOAT} DEFAULT 0,
  cMg {FLOAT} DEFAULT 0,
  cFe {FLOAT} DEFAULT 0,
  cZn {FLOAT} DEFAULT 0,
  cSe {FLOAT} DEFAULT 0,
  cCu {FLOAT} DEFAULT 0,
  cMn {FLOAT} DEFAULT 0,
  cZc_encal {FLOAT} DEFAULT 0,
  cWuc_encal {FLOAT} DEFAULT 0,
  cJc_encal {FLOAT} DEFAULT 0,
  cWanc_encal {FLOAT} DEFAULT 0,
  cCreatorID INTEGER DEFAULT -1,
  cCreatDatetime {DATETIME},
  cOperatorID INTEGER DEFAULT -1,
  cOperatorDatetime {DATETIME}
);
CREATE INDEX IX_T24hDietaryRecall_Patient ON T24hDietaryRecall (cPatientID, cDate);

CREATE TABLE T24hDietaryRecallItems (
  cDRI_ID {KEY},
  cDR_ID INTEGER DEFAULT -1,
  cCb VARCHAR(20) DEFAULT '',
  cFoodCode VARCHAR(20) DEFAULT '',
  cFoodName VARCHAR(200) DEFAULT '',
  cSwzl {FLOAT} DEFAULT 0,
  cPtsh {FLOAT} DEFAULT 0,
  cJgsh {FLOAT} DEFAULT 0,
  cSwdj {FLOAT} DEFAULT 0,
  cYljgqz {FLOAT} DEFAULT 0,
  cSwzj {FLOAT} DEFAULT 0,
  cCreatorID INTEGER DEFAULT -1,
  cCreatDatetime {DATETIME},
  cOperatorID INTEGER DEFAULT -1,
  cOperatorDatetime {DATETIME},
  cCpmc VARCHAR(100) DEFAULT ''
);
CREATE INDEX IX_T24hDietaryRecallItems_Recall ON T24hDietaryRecallItems (cDR_ID);

CREATE TABLE TOrganzitionMember (
  cID {KEY},
  cSex INTEGER DEFAULT 0,
  cAge INTEGER DEFAULT 0,
  cPAL VARCHAR(20) DEFAULT '',
  cNum INTEGER DEFAULT 0
);
