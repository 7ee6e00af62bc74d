#pragma once

#include "uTTerm.h"
#include "uTTerm_relationship.h"
#include "uTTerm_taxonomy.h"
#include "uTvTerm_relationship.h"

#include <memory>

class TClientConnection;
class TClientDataSet;

//! The tag service: the one place where tags are created, attached to a record, detached and
//! read. It holds no tag data: its six table objects are made on the first call and reused.
//! Writes raise EDataError and are meant to run inside the saving record's transaction.
class TTagManger
{
public:
    //! The service on a connection; without one, on the engine's connection.
    explicit TTagManger(TClientConnection *connection = nullptr);
    ~TTagManger();
    TTagManger(const TTagManger &) = delete;
    TTagManger &operator=(const TTagManger &) = delete;

    //! Makes sure the "tag" entry of the name exists (reusing one of the same name, letter case
    //! ignored) and that it is attached to the record; answers its term_taxonomy_id.
    int AddTag(int objectType, int objectId, const QString &name);
    //! Detaches one tag from the record; the term and its entry stay.
    void RemoveTagLink(int objectType, int objectId, int termTaxonomyId);
    //! Detaches every tag of the record.
    void RemoveObjectTags(int objectType, int objectId);
    //! The record's tag rows (view rows, oldest tag first), or nullptr when the query failed.
    //! The dataset belongs to the service and stays valid until its next call.
    TClientDataSet *OpenObjectTags(int objectType, int objectId);
    TClientDataSet *OpenPatientTags(int patientId) { return OpenObjectTags(toPatient, patientId); }
    TClientDataSet *OpenBriefnessMenuTags(int menuId) { return OpenObjectTags(toBriefnessMenu, menuId); }

    TClientConnection *Connection() const { return m_connection; }

private:
    void EnsureObjects();

    TClientConnection *m_connection;
    std::unique_ptr<TTerm> m_term;
    std::unique_ptr<TTerm_taxonomy> m_taxonomy;
    std::unique_ptr<TTerm_relationship> m_link;
    std::unique_ptr<TTerm_taxonomyManager> m_taxonomyManager;
    std::unique_ptr<TTerm_relationshipManager> m_linkManager;
    std::unique_ptr<TvTerm_relationshipManager> m_viewManager;
};
