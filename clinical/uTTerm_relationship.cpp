/*
 * Reads the link rows of one record through the view, ordered by entry key, and deletes a record's
 * links from the link table.
 */
#include "uTTerm_relationship.h"

#include "uTTerm_taxonomy.h"

int TTerm_relationships::OpenObjectTerms(int objectType, int objectId, const QString &taxonomy)
{
    try {
        OpenSql(QStringLiteral("SELECT * FROM vTerm_relationships WHERE (object_type = :type) AND (object_id = :id) "
                               "AND (taxonomy = :taxonomy) ORDER BY term_taxonomy_id"),
                {{QStringLiteral("type"), objectType}, {QStringLiteral("id"), objectId}, {QStringLiteral("taxonomy"), taxonomy}});
        return 0;
    } catch (const std::exception &) {
        DataSet()->Close();
        return -1;
    }
}

int TTerm_relationships::OpenObjectTags(int objectType, int objectId)
{
    return OpenObjectTerms(objectType, objectId, uTTerm_taxonomy::TaxonomyTag);
}

void TTerm_relationshipManager::DeleteObjectLinks(int objectType, int objectId)
{
    // Every link of the record is removed, whatever its taxonomy, not only the tags.
    ExecSql(QStringLiteral("DELETE FROM TTerm_relationships WHERE (object_id = :id) AND (object_type = :type)"),
            {{QStringLiteral("id"), objectId}, {QStringLiteral("type"), objectType}});
}
