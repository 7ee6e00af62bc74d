-- Classification trees: one row per node; cParentID 0 hangs a node under the tree's root, which
-- is not stored. cTypeID: 1 items, 5 organisation, 6 companies and contacts, 7 knowledge base,
-- 8 food categories.
CREATE TABLE BaseInfoTree (
  cID {KEY},
  cParentID INTEGER NOT NULL DEFAULT 0,
  cInfoName VARCHAR(200) NOT NULL DEFAULT '',
  cInfoID INTEGER NOT NULL DEFAULT -1,
  cCombinedTypeID INTEGER NOT NULL DEFAULT -1,
  cTypeID INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_BaseInfoTree_Parent ON BaseInfoTree (cParentID);
CREATE INDEX IX_BaseInfoTree_Type ON BaseInfoTree (cTypeID);
