-- The patient register's quick search is answered from the patients the window has read, and no
-- statement asks the database for it: the two indexes of step 0930 serve nothing, and each costs
-- a write at every save of a patient. The number's own indexes (IX_TPatientInfo_Code and the
-- unique UX_TPatientInfo_Code) serve the next patient number's range and the check that a number
-- is taken.

DROP INDEX IX_TPatientInfo_CodeInUse;
DROP INDEX IX_TPatientInfo_NameDigits;
