/*
 * Finds "tag" taxonomy entries by their term's text and turns a failed look-up into an EDataError.
 */
#include "uTTerm_taxonomy.h"

int TTerm_taxonomys::OpenByName(const QString &name)
{
    try {
        // The comparison text comes from the connection's dialect, so the query uses the
        // database's own way of ignoring case, while the name stays a bound parameter.
        OpenSql(QStringLiteral("SELECT TTerm_taxonomy.*, TTerms.name FROM TTerm_taxonomy "
                               "LEFT JOIN TTerms ON TTerm_taxonomy.term_id = TTerms.term_id "
                               "WHERE (%1) AND (TTerm_taxonomy.taxonomy = :taxonomy) "
                               "ORDER BY TTerm_taxonomy.term_taxonomy_id")
                    .arg(Connection()->Dialect().CiEquals(QStringLiteral("TTerms.name"), QStringLiteral(":name"))),
                {{QStringLiteral("name"), name}, {QStringLiteral("taxonomy"), QString(uTTerm_taxonomy::TaxonomyTag)}});
        return 0;
    } catch (const std::exception &) {
        DataSet()->Close();
        return -1;
    }
}

bool TTerm_taxonomys::ExistsByName(const QString &name)
{
    // A failed look-up throws instead of answering false, so "not found" is never mistaken for an
    // error.
    if (OpenByName(name) != 0)
        throw EDataError(EDataError::Category::Other, QStringLiteral("查询出错"));
    return !DataSet()->IsEmpty();
}
