-- Nutrition menu codes stay unique when two workstations save a new menu at the same moment: the
-- check before the insert gives the message, the index gives the truth. A database written
-- before the index may hold a code twice; the oldest menu keeps it, a later one gets its key
-- appended ("2A00007-12"), which the operator can then change.

UPDATE TMenu SET cMenuCode = SUBSTR(cMenuCode, 1, 11) || '-' || CAST(cID AS VARCHAR(8)) WHERE EXISTS (SELECT 1 FROM TMenu M WHERE M.cMenuCode = TMenu.cMenuCode AND M.cID < TMenu.cID);
DROP INDEX IX_TMenu_Code;
CREATE UNIQUE INDEX UX_TMenu_Code ON TMenu (cMenuCode);
