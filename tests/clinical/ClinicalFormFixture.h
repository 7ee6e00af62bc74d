/*
 * Gives the clinical form tests a database whose logged-in operator reports, as its person key,
 * the key of a linkman row inserted at construction, and answers clinical rights from the
 * fixture's own hash, which each test fills per module.
 */
#pragma once
// A database with a logged-in operator whose privileges each test sets, for the clinical forms.

#include "TestSupport.h"
#include "uTFormContext.h"

#include <QHash>
#include <memory>

class TTestOperator : public TvxUserObject
{
public:
    int PersonKey() const override { return key; }
    int key = -1;
};

struct TClinicalFormFixture
{
    TClinicalFormFixture()
    {
        db = std::make_unique<TTestDatabase>([this] {
            auto user = std::make_unique<TTestOperator>();
            op = user.get();
            return user;
        });
        db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0001', '王营养师')"));
        op->key = db->scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '0001'")).toInt();
        // A module absent from rights reads as 0.
        ClinicalRights::SetProvider([this](int module) { return rights.value(module, 0); });
    }
    // The provider captures this, so it is reset when the fixture is destroyed.
    ~TClinicalFormFixture() { ClinicalRights::SetProvider({}); }

    int scalarInt(const QString &sql) { return db->scalar(sql).toInt(); }

    std::unique_ptr<TTestDatabase> db;
    TTestOperator *op = nullptr;
    QHash<int, int> rights;
    TMessageRecorder messages;
};
