-- Shell: modules, privilege types, authorization groups, group memberships and the privileges of
-- operators and groups. Module numbers 1 to 19 are constants of the program; the rows with
-- cSMModuleFlag = 0 are the categories of the module tree (two characters of cSMLCode a level).

CREATE TABLE SystemModules (
  cSMID INTEGER NOT NULL PRIMARY KEY,
  cSMName VARCHAR(50) NOT NULL,
  cSMLCode VARCHAR(20) NOT NULL,
  cSMModuleFlag INTEGER NOT NULL DEFAULT 1,
  cSMOperateTag INTEGER NOT NULL DEFAULT 127
);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (101, '基础信息', '01', 0, 0);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (1, '食物成分标准表-营养素', '0101', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (2, '食物成分标准表-氨基酸', '0102', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (3, '食物成分标准表-脂肪酸', '0103', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (4, '营养评价标准DRIs', '0104', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (5, '数据字典', '0105', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (6, '部门和员工', '0106', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (15, '评价项目', '0107', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (16, '标签管理', '0108', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (102, '营养门诊', '02', 0, 0);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (7, '病员信息', '0201', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (8, '营养门诊', '0202', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (103, '营养食谱', '03', 0, 0);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (9, '标准食谱', '0301', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (10, '营养食谱', '0302', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (11, '一日食谱', '0303', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (104, '营养知识库', '04', 0, 0);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (12, '营养知识库', '0401', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (105, '团体膳食管理', '05', 0, 0);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (17, '团体人员管理', '0501', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (18, '团体平均DRIs标准', '0502', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (19, '团体膳食食谱', '0503', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (106, '统计报表', '06', 0, 0);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (13, '统计报表', '0601', 1, 127);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (107, '系统管理', '07', 0, 0);
INSERT INTO SystemModules (cSMID, cSMName, cSMLCode, cSMModuleFlag, cSMOperateTag) VALUES (14, '帐号和系统设置', '0701', 1, 127);

CREATE TABLE SystemPrivilegeType (
  cSPTValue INTEGER NOT NULL PRIMARY KEY,
  cSPTName VARCHAR(20) NOT NULL
);
INSERT INTO SystemPrivilegeType (cSPTValue, cSPTName) VALUES (1, '访问');
INSERT INTO SystemPrivilegeType (cSPTValue, cSPTName) VALUES (2, '浏览');
INSERT INTO SystemPrivilegeType (cSPTValue, cSPTName) VALUES (4, '新增');
INSERT INTO SystemPrivilegeType (cSPTValue, cSPTName) VALUES (8, '修改');
INSERT INTO SystemPrivilegeType (cSPTValue, cSPTName) VALUES (16, '删除');
INSERT INTO SystemPrivilegeType (cSPTValue, cSPTName) VALUES (32, '特殊');
INSERT INTO SystemPrivilegeType (cSPTValue, cSPTName) VALUES (64, '打印');

CREATE TABLE BaseAuthorizeGroup (
  cAGID {KEY},
  cAGName VARCHAR(50) NOT NULL,
  cAGDesc VARCHAR(200) NOT NULL DEFAULT ''
);

-- One membership of an account (BaseAuthorization.cID) in a group.
CREATE TABLE BaseOP_Group (
  cOGOPID INTEGER NOT NULL,
  cOGGroupID INTEGER NOT NULL,
  PRIMARY KEY (cOGOPID, cOGGroupID)
);
CREATE INDEX IX_BaseOP_Group_Group ON BaseOP_Group (cOGGroupID);

-- An operator's own privilege bits on a module.
CREATE TABLE SystemOPPrivilege (
  cOPOPID INTEGER NOT NULL,
  cOPModID INTEGER NOT NULL,
  cOPPrivilege INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (cOPOPID, cOPModID)
);

-- A group's privilege bits on a module.
CREATE TABLE SystemGroupPrivilege (
  cOGGroupID INTEGER NOT NULL,
  cOPModID INTEGER NOT NULL,
  cOPPrivilege INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (cOGGroupID, cOPModID)
);
