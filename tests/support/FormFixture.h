#pragma once
// A database with a logged-in operator whose privileges each test sets per module, for the forms
// of any subsystem: fx->rights[smPatient] = pvBrowse | pvModify. Rights and the print hook are
// withdrawn again when the fixture goes, so that no test inherits another's.

#include "TestSupport.h"
#include "uTSession.h"

#include <QHash>
#include <memory>

//! The logged-in operator of a form test: a person of BaseLinkMan.
class TTestOperator : public TvxUserObject
{
public:
    int PersonKey() const override { return key; }
    int key = -1;
};

struct TFormFixture
{
    TFormFixture()
    {
        db = std::make_unique<TTestDatabase>([this] {
            auto user = std::make_unique<TTestOperator>();
            op = user.get();
            return user;
        });
        db->exec(QStringLiteral("INSERT INTO BaseLinkMan (cCode, cShow) VALUES ('0001', '王营养师')"));
        op->key = db->scalar(QStringLiteral("SELECT cID FROM BaseLinkMan WHERE cCode = '0001'")).toInt();
        installRights();
    }
    ~TFormFixture()
    {
        Rights::SetProvider({});
        ReportPrinting::SetPrinter({});
    }

    int scalarInt(const QString &sql) { return db->scalar(sql).toInt(); }
    //! The operator's rights come from the table below (again, after something else installed its own).
    void installRights() { Rights::SetProvider([this](int module) { return rights.value(module, 0); }); }

    std::unique_ptr<TTestDatabase> db;
    TTestOperator *op = nullptr;
    //! The operator's privilege value per module number; a module not listed holds no right.
    QHash<int, int> rights;
    TMessageRecorder messages;
};
