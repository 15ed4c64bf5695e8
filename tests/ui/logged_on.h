// Both databases logged on for the windows of the screenshots: the test OCI
// library's SCOTT and a fresh database on the shared MongoDB peer with two
// collections, the program's classes registered and the start dialog off.
#pragma once

#include "app/application.h"
#include "dest/dest_registration.h"
#include "oracle/db_object_factory.h"
#include "support/mongo_collection_peer.h"
#include "support/oracle_source_fixture.h"
#include "support/scoped_config_home.h"
#include "ui/wizard/wizard_registration.h"

namespace quarlen::test {

struct LoggedOn {
    LoggedOn()
        : app(SharedMongoPeer(WriterPeerKinds().front()), FreshCollectionName("screens")),
          mongo(SharedMongoPeer(WriterPeerKinds().front()), app.Connection().Database) {
        db.oracle.Logon(app.App().DBObjectFactory()->GetConnection());
        mongo.Insert("customers", "{name: \"Ann\", city: \"Oslo\"}");
        mongo.Insert("orders", "{id: 1, total: 12.5}");
        RegisterDestClasses();
        RegisterWizardClasses();
        SetShowLaunch(false);
    }
    ScopedConfigHome home;
    OracleSourceFixture db;
    PeerApplication app;
    PeerDatabase mongo;
};

}  // namespace quarlen::test
