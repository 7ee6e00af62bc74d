/*
 * Creates, attaches, detaches and reads the tags of records through the term tables. Each public
 * call first runs EnsureObjects, which builds the table objects on the service's connection once
 * and then reuses them. AddTag turns a tag name into a taxonomy entry, creating the term and its
 * entry when none exists, and then inserts the link row unless the record already has it. The
 * other calls delete links or open the view rows.
 */
#include "uTTagManger.h"

#include "uTvxEngine.h"

TTagManger::TTagManger(TClientConnection *connection) : m_connection(connection)
{
    // An explicit connection wins; otherwise the engine's current one is taken, and with neither
    // the service has no connection.
    if (!m_connection && TvxEngine::Current())
        m_connection = TvxEngine::Current()->Connection();
}

TTagManger::~TTagManger() = default;

void TTagManger::EnsureObjects()
{
    // m_term stands in for all six objects, since they are made together.
    if (m_term)
        return;
    m_term = NewConnectedObject<TTerm>(m_connection);
    m_taxonomy = NewConnectedObject<TTerm_taxonomy>(m_connection);
    m_link = NewConnectedObject<TTerm_relationship>(m_connection);
    m_taxonomyManager = NewConnectedObject<TTerm_taxonomyManager>(m_connection);
    m_linkManager = NewConnectedObject<TTerm_relationshipManager>(m_connection);
    m_viewManager = NewConnectedObject<TvTerm_relationshipManager>(m_connection);
}

int TTagManger::AddTag(int objectType, int objectId, const QString &name)
{
    EnsureObjects();
    TTerm_taxonomys *byName = m_taxonomyManager->SecondList();
    if (byName->ExistsByName(name)) {
        // ExistsByName leaves the dataset open on the first match, which is loaded before closing;
        // when several entries share the name, the one with the lowest key is used.
        m_taxonomy->LoadFromDataSet(byName->DataSet());
        byName->DataSet()->Close();
    } else {
        byName->DataSet()->Close();
        m_term->Clear();
        m_term->SetName(name);
        m_term->SetSlug(name);
        m_term->Insert();
        m_taxonomy->Clear();
        // The entry points at the new term's key, so the term must be inserted first.
        m_taxonomy->SetTerm_id(m_term->ID());
        m_taxonomy->SetTaxonomy(uTTerm_taxonomy::TaxonomyTag);
        m_taxonomy->Insert();
    }

    m_link->Clear();
    m_link->SetObject_type(objectType);
    m_link->SetObject_id(objectId);
    m_link->SetTerm_taxonomy_id(m_taxonomy->ID());
    TClientDataSet *ds = m_link->DataSet();
    // The link object's dataset is reused for a count query, so it is closed and given new command
    // text first.
    ds->Close();
    ds->SetCommandText(QStringLiteral("SELECT count(*) AS cCount FROM TTerm_relationships "
                                      "WHERE (object_id = :id) AND (term_taxonomy_id = :tt) AND (object_type = :type)"));
    ds->SetParam(QStringLiteral("id"), objectId);
    ds->SetParam(QStringLiteral("tt"), m_taxonomy->ID());
    ds->SetParam(QStringLiteral("type"), objectType);
    ds->Open();
    const bool linked = ds->FieldByName(QStringLiteral("cCount")).AsInteger() > 0;
    ds->Close();
    // A link that already exists is left alone, so calling AddTag again for the same record and
    // name adds nothing.
    if (!linked)
        m_link->Insert();
    return m_taxonomy->ID();
}

void TTagManger::RemoveTagLink(int objectType, int objectId, int termTaxonomyId)
{
    EnsureObjects();
    m_link->Clear();
    m_link->SetObject_type(objectType);
    m_link->SetObject_id(objectId);
    m_link->SetTerm_taxonomy_id(termTaxonomyId);
    m_link->Delete();
}

void TTagManger::RemoveObjectTags(int objectType, int objectId)
{
    EnsureObjects();
    m_linkManager->DeleteObjectLinks(objectType, objectId);
}

TClientDataSet *TTagManger::OpenObjectTags(int objectType, int objectId)
{
    EnsureObjects();
    TTerm_relationships *links = m_linkManager->SecondList();
    // On success the second list's dataset is returned, and its next open replaces the rows.
    return links->OpenObjectTags(objectType, objectId) == 0 ? links->DataSet() : nullptr;
}
