-- Recipe, one-day menu and 24-hour recall lines name their food by its code. The composition
-- import asks, before it commits, which of the foods a workbook drops any line still uses, and
-- a food's delete asks the same of one food: each question looks the codes up in these indexes
-- instead of reading every line of the three tables.

CREATE INDEX IX_TRecipeItems_Food ON TRecipeItems (cYldm);
CREATE INDEX IX_TBriefnessMenuItems_Food ON TBriefnessMenuItems (cFoodCode);
CREATE INDEX IX_T24hDietaryRecallItems_Food ON T24hDietaryRecallItems (cFoodCode);
