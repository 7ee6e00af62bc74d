#pragma once

#include "uTObjectHelpers.h"
#include "uTdb_Term_taxonomy.h"

namespace uTTerm_taxonomy {
//! The one classification the tag tables use.
inline constexpr QLatin1String TaxonomyTag{"tag"};
} // namespace uTTerm_taxonomy

//! One classified term; its key is the number by which a tag is attached to records.
class TTerm_taxonomy : public Tdb_Term_taxonomy
{
};

//! Taxonomy entries with the look-up of a "tag" entry by its term's text.
class TTerm_taxonomys : public Tdb_Term_taxonomys
{
public:
    //! Opens the "tag" entries whose term text equals the name (letter case ignored, as the
    //! tag names were always compared), oldest first, with the term's name; 0, or -1 on error.
    int OpenByName(const QString &name);
    //! Whether a "tag" entry of that name exists; the dataset stays open on its first row.
    //! Raises EDataError "查询出错" when the look-up fails.
    bool ExistsByName(const QString &name);
};

//! The taxonomy manager; its second list serves the name look-ups of the tag service.
class TTerm_taxonomyManager : public TSecondListManager<Tdb_Term_taxonomyManager, TTerm_taxonomys>
{
};
