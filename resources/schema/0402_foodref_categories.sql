-- Food categories: catalogue tree 8, under the root "食物" that the food picker shows itself. A
-- node's caption is the category's code, a blank and its name; the picker lists the foods whose
-- code starts with that code. These are the categories of the Chinese food composition tables.
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '01 谷类及制品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '02 薯类、淀粉及制品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '03 干豆类及制品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '04 蔬菜类及制品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '05 菌藻类', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '06 水果类及制品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '07 坚果、种子类', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '08 畜肉类及制品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '09 禽肉类及制品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '10 乳类及制品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '11 蛋类及制品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '12 鱼虾蟹贝类', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '13 婴幼儿食品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '14 小吃、甜饼', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '15 速食食品', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '16 饮料类', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '17 含酒精饮料', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '18 糖、蜜饯类', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '19 油脂类', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '20 调味品类', -1, -1, 8);
INSERT INTO BaseInfoTree (cParentID, cInfoName, cInfoID, cCombinedTypeID, cTypeID) VALUES (0, '21 药食两用食物及其他', -1, -1, 8);
