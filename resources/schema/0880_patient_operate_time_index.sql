-- The patient register looks for patients written since its last read by their operate time;
-- the index keeps that look-up flat in the number of patients on a shared server.

CREATE INDEX IX_TPatientInfo_OperatorDatetime ON TPatientInfo (cOperatorDatetime);
