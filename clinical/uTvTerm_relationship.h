#pragma once

#include "uTObjectHelpers.h"
#include "uTdb_vTerm_relationship.h"

//! One row of the view vTerm_relationships: a link with its taxonomy entry and term; the entry
//! of a tag edit cache.
class TvTerm_relationship : public Tdb_vTerm_relationship
{
};

//! Rows of the view; Open reads every view column of the rows the filter selects.
class TvTerm_relationships : public Tdb_vTerm_relationships
{
};

class TvTerm_relationshipManager : public TSecondListManager<Tdb_vTerm_relationshipManager, TvTerm_relationships>
{
};
