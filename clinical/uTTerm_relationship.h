#pragma once

#include "uTObjectHelpers.h"
#include "uTdb_Term_relationship.h"

//! The kinds of record that carry tags (TTerm_relationships.object_type).
enum TTagObjectType { toPatient = 1, toBriefnessMenu = 4 };

//! One tag attached to one record.
class TTerm_relationship : public Tdb_Term_relationship
{
};

//! Link rows, read through the view with their tag's name.
class TTerm_relationships : public Tdb_Term_relationships
{
public:
    //! Opens the view rows of one record in one classification, oldest tag first; 0, or -1 on
    //! error.
    int OpenObjectTerms(int objectType, int objectId, const QString &taxonomy);
    //! OpenObjectTerms in the "tag" classification.
    int OpenObjectTags(int objectType, int objectId);
};

//! The link manager; its second list serves the tag service's reads.
class TTerm_relationshipManager : public TSecondListManager<Tdb_Term_relationshipManager, TTerm_relationships>
{
public:
    //! Deletes every link of one record (terms and taxonomy entries stay). Raises EDataError.
    void DeleteObjectLinks(int objectType, int objectId);
};
