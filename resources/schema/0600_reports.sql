-- Reports: the report definitions with their SQL texts, query conditions, grid columns, access
-- mask and template, and one row per report key the program prints (their templates are
-- written by the step that follows, from resources/reports).
CREATE TABLE SystemReports (
  cID {KEY},
  cKey VARCHAR(100) NOT NULL DEFAULT '',
  cReportName VARCHAR(200) NOT NULL DEFAULT '',
  cReportDesc VARCHAR(2000) NOT NULL DEFAULT '',
  cSqlStatement TEXT NOT NULL DEFAULT '',
  cCondition TEXT NOT NULL DEFAULT '',
  cGridTitle TEXT NOT NULL DEFAULT '',
  cReportType INTEGER NOT NULL DEFAULT 0,
  cRight INTEGER NOT NULL DEFAULT 0,
  cActived {BOOL} NOT NULL DEFAULT 1,
  cDeleteFlag {BOOL} NOT NULL DEFAULT 0,
  cOperatorID INTEGER NOT NULL DEFAULT -1,
  cOperateDate {DATETIME},
  cTemplate {BLOB}
);
CREATE INDEX IX_SystemReports_Key ON SystemReports (cKey);

INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('MedicalRecord', '就诊记录', '就诊记录编辑窗口打印的就诊记录，含病人基本信息。',
'SELECT TMedicalRecord.cID, TMedicalRecord.cPatientID, TMedicalRecord.cTitle, TMedicalRecord.cContent, TMedicalRecord.cCreatDatetime, TMedicalRecord.cOperatorDatetime, bl1.cShow AS cCreator, bl2.cShow AS cOperator, TPatientInfo.cPatientCode, TPatientInfo.cName, TPatientInfo.cGender, TPatientInfo.cBirth, TPatientInfo.cCaseNo, TPatientInfo.cHeight, TPatientInfo.cWeight, TPatientInfo.cTel, TPatientInfo.cAdd FROM TMedicalRecord LEFT OUTER JOIN TPatientInfo ON TPatientInfo.cID = TMedicalRecord.cPatientID LEFT OUTER JOIN BaseLinkMan bl1 ON TMedicalRecord.cCreatorID = bl1.cID LEFT OUTER JOIN BaseLinkMan bl2 ON TMedicalRecord.cOperatorID = bl2.cID ORDER BY TMedicalRecord.cCreatDatetime DESC</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('NutritionalAssessment', '营养评价报告单', '营养评价窗口打印的评价单，每个打印项目一行。',
'SELECT A.cNA_ID, A.cNACode, A.cName, A.cGender, A.cAge, A.cDept, A.cBed_No, A.cCase_No, A.cYypjjg, A.cYy_doc, A.cCreatDatetime, A.cOperatorDatetime, bl1.cShow AS cCreator, bl2.cShow AS cOperator, B.cItem, B.cResult, B.cUnit, B.cPjjg, B.cCkz, B.cShowOrder FROM TNutritionalAssessment A INNER JOIN TNutritionalAssessment_Items B ON A.cNA_ID = B.cNutritionalAssessment_ID LEFT OUTER JOIN BaseLinkMan bl1 ON A.cCreatorID = bl1.cID LEFT OUTER JOIN BaseLinkMan bl2 ON A.cOperatorID = bl2.cID WHERE B.cShowInReport = 1 ORDER BY A.cNA_ID, B.cShowOrder</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('Knowledge', '营养知识', '营养知识编辑窗口打印的知识文章。',
'SELECT TKnowledge.cID, TKnowledge.cTitle, TKnowledge.cContent, TKnowledge.cCreatDatetime, bl1.cShow AS cCreator, bl2.cShow AS cOperator FROM TKnowledge LEFT OUTER JOIN BaseLinkMan bl1 ON TKnowledge.cCreatorID = bl1.cID LEFT OUTER JOIN BaseLinkMan bl2 ON TKnowledge.cOperatorID = bl2.cID ORDER BY TKnowledge.cTitle</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('PatientKnowledge', '患者营养知识', '发给患者的营养知识文章。',
'SELECT TPatientKnowledge.cID, TPatientKnowledge.cCreatDatetime, bl1.cShow AS cCreator, bl2.cShow AS cOperator, TPatientInfo.cName, TPatientInfo.cGender, TPatientInfo.cCaseNo, TKnowledge.cTitle, TKnowledge.cContent FROM TPatientKnowledge LEFT OUTER JOIN TKnowledge ON TKnowledge.cID = TPatientKnowledge.cKnowledgeID LEFT OUTER JOIN TPatientInfo ON TPatientKnowledge.cPatientID = TPatientInfo.cID LEFT OUTER JOIN BaseLinkMan bl1 ON TPatientKnowledge.cCreatorID = bl1.cID LEFT OUTER JOIN BaseLinkMan bl2 ON TPatientKnowledge.cOperatorID = bl2.cID ORDER BY TPatientKnowledge.cCreatDatetime DESC</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('Recipe', '标准食谱', '标准食谱编辑窗口打印的食谱及原料，按打印份数折算原料重量。', '</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('Menu', '营养食谱', '营养食谱编辑窗口打印的食谱，按餐别分组。',
'SELECT TMenu.cID, TMenu.cMenuCode, TMenu.cSpmc, TMenu.cEncal, TMenu.cPro, TMenu.cPCp, TMenu.cFat, TMenu.cPCf, TMenu.cCHO, TMenu.cPCc, TMenu.cDf, TMenu.cCh, TMenu.cCa, TMenu.cFe, TMenu.cZn, TMenu.cVA, TMenu.cVB1, TMenu.cVC, TMenu.cZc_encal, TMenu.cWuc_encal, TMenu.cWanc_encal, bl1.cShow AS cCreator, TMenuItems.cCb, TMenuItems.cMffs, TMenuItems.cMfzl, TRecipe.cRCode AS cRecipeCode, TRecipe.cSpmc AS cRecipeName FROM TMenu INNER JOIN TMenuItems ON TMenu.cID = TMenuItems.cMenuID LEFT OUTER JOIN TRecipe ON TMenuItems.cRecipeID = TRecipe.cRID LEFT OUTER JOIN BaseLinkMan bl1 ON TMenu.cCreatorID = bl1.cID ORDER BY TMenu.cID, TMenuItems.cCb DESC</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('BriefnessMenu', '一日食谱', '一日食谱编辑窗口打印的食谱，按餐别分组。',
'SELECT TBriefnessMenu.cBM_ID, TBriefnessMenu.cBMCode, TBriefnessMenu.cSpmc, TBriefnessMenu.cQtzfy, TBriefnessMenu.cEncal, TBriefnessMenu.cPro, TBriefnessMenu.cPCp, TBriefnessMenu.cFat, TBriefnessMenu.cPCf, TBriefnessMenu.cCHO, TBriefnessMenu.cPCc, TBriefnessMenu.cDf, TBriefnessMenu.cCh, TBriefnessMenu.cCa, TBriefnessMenu.cFe, TBriefnessMenu.cZn, TBriefnessMenu.cVA, TBriefnessMenu.cVB1, TBriefnessMenu.cVC, TBriefnessMenu.cZc_encal, TBriefnessMenu.cWuc_encal, TBriefnessMenu.cWanc_encal, bl1.cShow AS cCreator, TBriefnessMenuItems.cCb, TBriefnessMenuItems.cCpmc, TBriefnessMenuItems.cFoodName, TBriefnessMenuItems.cSwzl, TBriefnessMenuItems.cSwzj FROM TBriefnessMenu INNER JOIN TBriefnessMenuItems ON TBriefnessMenu.cBM_ID = TBriefnessMenuItems.cMenuID LEFT OUTER JOIN BaseLinkMan bl1 ON TBriefnessMenu.cCreatorID = bl1.cID WHERE TBriefnessMenu.cEdit_type = 0 ORDER BY TBriefnessMenu.cBM_ID, TBriefnessMenuItems.cCb DESC, TBriefnessMenuItems.cCpmc</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('BriefnessMenuLabel', '食谱标签', '定制一日食谱窗口打印的患者食谱标签。', '</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('OrganizationMenu', '团体一日食谱', '团体食谱窗口打印的食谱，原料按就餐人数折算。', '</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('MenuNA', '营养食谱评价', '营养评价向导对营养食谱的评价结果。', '</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('BriefnessMenuNA', '一日食谱评价', '营养评价向导对一日食谱的评价结果。', '</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('OrganizationMenuNA', '团体食谱评价', '营养评价向导对团体食谱的评价结果。', '</m></d></s>', 63);
INSERT INTO SystemReports (cKey, cReportName, cReportDesc, cSqlStatement, cRight) VALUES ('24hDietaryRecall', '24小时膳食回顾', '24小时膳食回顾窗口打印的回顾记录，按餐别分组。',
'SELECT T24hDietaryRecall.cDR_ID, T24hDietaryRecall.cDate, T24hDietaryRecall.cEncal, T24hDietaryRecall.cPro, T24hDietaryRecall.cPCp, T24hDietaryRecall.cFat, T24hDietaryRecall.cPCf, T24hDietaryRecall.cCHO, T24hDietaryRecall.cPCc, T24hDietaryRecall.cDf, T24hDietaryRecall.cCh, T24hDietaryRecall.cCa, T24hDietaryRecall.cFe, T24hDietaryRecall.cZn, T24hDietaryRecall.cVA, T24hDietaryRecall.cVB1, T24hDietaryRecall.cVC, T24hDietaryRecall.cZc_encal, T24hDietaryRecall.cWuc_encal, T24hDietaryRecall.cWanc_encal, bl1.cShow AS cCreator, TPatientInfo.cPatientCode, TPatientInfo.cName, TPatientInfo.cGender, TPatientInfo.cCaseNo, T24hDietaryRecallItems.cCb, T24hDietaryRecallItems.cCpmc, T24hDietaryRecallItems.cFoodName, T24hDietaryRecallItems.cSwzl FROM T24hDietaryRecall INNER JOIN T24hDietaryRecallItems ON T24hDietaryRecall.cDR_ID = T24hDietaryRecallItems.cDR_ID LEFT OUTER JOIN TPatientInfo ON T24hDietaryRecall.cPatientID = TPatientInfo.cID LEFT OUTER JOIN BaseLinkMan bl1 ON T24hDietaryRecall.cCreatorID = bl1.cID ORDER BY T24hDietaryRecall.cDate DESC, T24hDietaryRecallItems.cCb DESC, T24hDietaryRecallItems.cCpmc</m></d></s>', 63);
