-- Catalogue trees: every tree of the program (items, organisation, trading companies, knowledge
-- base, food categories) is a set of BaseInfoTree rows told apart by cTypeID. A row directly
-- under a tree's root has cParentID 0 (the root itself is not stored); cInfoID is the key of the
-- record the node stands for (-1 for a category) and cCombinedTypeID the kind of that record.
CREATE TABLE IF NOT EXISTS BaseInfoTree (
  cID {KEY},
  cParentID INTEGER NOT NULL DEFAULT 0,
  cInfoName VARCHAR(200) NOT NULL DEFAULT '',
  cInfoID INTEGER NOT NULL DEFAULT -1,
  cCombinedTypeID INTEGER NOT NULL DEFAULT -1,
  cTypeID INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_BaseInfoTree_Parent ON BaseInfoTree (cParentID);
CREATE INDEX IF NOT EXISTS IX_BaseInfoTree_Type ON BaseInfoTree (cTypeID);
