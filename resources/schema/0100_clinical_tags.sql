-- Tags: the tag-name list and the term tables that attach tags to patients and one-day menus.

CREATE TABLE TTagList (
  cID {KEY},
  cName VARCHAR(100) DEFAULT '',
  cDesc VARCHAR(500) DEFAULT '',
  cCount INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX UX_TTagList_Name ON TTagList (cName);

CREATE TABLE TTerms (
  term_id {KEY},
  name VARCHAR(200) DEFAULT '',
  slug VARCHAR(200) DEFAULT '',
  term_group INTEGER DEFAULT 0
);
CREATE INDEX IX_TTerms_Name ON TTerms (name);

CREATE TABLE TTerm_taxonomy (
  term_taxonomy_id {KEY},
  term_id INTEGER DEFAULT -1,
  taxonomy VARCHAR(32) DEFAULT '',
  description TEXT DEFAULT '',
  parent INTEGER DEFAULT 0,
  count INTEGER DEFAULT 0
);
CREATE INDEX IX_TTerm_taxonomy_Term ON TTerm_taxonomy (term_id);

CREATE TABLE TTerm_relationships (
  object_type INTEGER DEFAULT 0,
  object_id INTEGER DEFAULT -1,
  term_taxonomy_id INTEGER DEFAULT -1,
  term_order INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX UX_TTerm_relationships ON TTerm_relationships (object_id, term_taxonomy_id, object_type);
CREATE INDEX IX_TTerm_relationships_Taxonomy ON TTerm_relationships (term_taxonomy_id);

-- One row per link row with its taxonomy entry and its term; written for both engines.
CREATE VIEW vTerm_relationships AS
SELECT r.object_type, r.object_id, r.term_taxonomy_id, r.term_order,
       t.term_id, t.taxonomy, t.description, t.parent, t.count,
       m.name, m.slug, m.term_group
FROM TTerm_relationships r
LEFT JOIN TTerm_taxonomy t ON t.term_taxonomy_id = r.term_taxonomy_id
LEFT JOIN TTerms m ON m.term_id = t.term_id;
