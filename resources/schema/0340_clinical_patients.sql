-- Patients. cPinyin holds the pinyin initials of the name, written with every save, so that the
-- patient list's quick search reads them instead of converting 100,000 names per keystroke.

CREATE TABLE TPatientInfo (
  cID {KEY},
  cPatientCode VARCHAR(20) DEFAULT '',
  cName VARCHAR(50) DEFAULT '',
  cGender VARCHAR(4) DEFAULT '',
  cBirth {DATE},
  cIDCard VARCHAR(30) DEFAULT '',
  cCaseNo VARCHAR(30) DEFAULT '',
  cNation VARCHAR(30) DEFAULT '',
  cHomeplace VARCHAR(50) DEFAULT '',
  cAdd VARCHAR(200) DEFAULT '',
  cTel VARCHAR(50) DEFAULT '',
  cHeight {FLOAT} DEFAULT 0,
  cWeight {FLOAT} DEFAULT 0,
  cDisease VARCHAR(500) DEFAULT '',
  cInUse INTEGER DEFAULT 0,
  cCreatorID INTEGER DEFAULT -1,
  cCreatDatetime {DATETIME},
  cOperatorID INTEGER DEFAULT -1,
  cOperatorDatetime {DATETIME},
  cPinyin VARCHAR(50) DEFAULT ''
);
-- The next-code rule asks whether a code is taken and for the highest ten-digit code.
CREATE INDEX IX_TPatientInfo_Code ON TPatientInfo (cPatientCode);
CREATE INDEX IX_TPatientInfo_Name ON TPatientInfo (cName);
