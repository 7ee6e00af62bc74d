#pragma once

#include "uTdb_Term.h"

//! One term of the tag tables: the text of a tag.
class TTerm : public Tdb_Term
{
};
