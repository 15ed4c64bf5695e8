#include "ui/wizard/wizard_registration.h"

#include "base/rtti_util.h"
#include "ui/frame_registration.h"
#include "ui/wizard/convert_dlg.h"
#include "ui/wizard/dest/dest_controllers.h"
#include "ui/wizard/dest/dest_dlgs.h"
#include "ui/wizard/dest/dest_packages.h"
#include "ui/wizard/maps/item_map_dlg.h"
#include "ui/wizard/maps/item_map_page.h"
#include "ui/wizard/maps/map_page_registration.h"
#include "ui/wizard/source/source_controllers.h"
#include "ui/wizard/source/source_dlgs.h"
#include "ui/wizard/source/source_packages.h"
#include "ui/wizard/summary_dlg.h"

namespace quarlen {

namespace {

void RegisterDialogs() {
    TRttiUtil::RegisterClass<TOpenTableDlg>("OpenTableDlg");
    TRttiUtil::RegisterClass<TOpenQueryDlg>("OpenQueryDlg");
    TRttiUtil::RegisterClass<TSelectSourceDBSchemaDlg>("SelectSourceDBSchemaDlg");
    TRttiUtil::RegisterClass<TSetMongoCollectionDlg>("SetMongoCollectionDlg");
    TRttiUtil::RegisterClass<TDestMongoCollectionListDlg>("DestMongoCollectionListDlg");
    TRttiUtil::RegisterClass<TItemMapDlg>("ItemMapDlg");
    TRttiUtil::RegisterClass<TSimpleSummaryDlg>("SimpleSummaryDlg");
    TRttiUtil::RegisterClass<TOutputDlg>("OutputDlg");
    TRttiUtil::RegisterClass<TOutputAllDlg>("OutputAllDlg");
}

void RegisterSourcePages() {
    TRttiUtil::RegisterClass<TTableSourceUIPackage>("TableSourceUIPackage");
    TRttiUtil::RegisterClass<TQuerySourceUIPackage>("QuerySourceUIPackage");
    TRttiUtil::RegisterClass<TShowDataSourceUIPackage>("ShowDataSourceUIPackage");
    TRttiUtil::RegisterClass<TSchemaChoiceUIPackage>("SchemaChoiceUIPackage");
    TRttiUtil::RegisterClass<TNItemSourceSetUIPackage>("NItemSourceSetUIPackage");
    TRttiUtil::RegisterClass<TTableSourceController>("TableSourceController");
    TRttiUtil::RegisterClass<TQuerySourceController>("QuerySourceController");
    TRttiUtil::RegisterClass<TShowDataSourceController>("ShowDataSourceController");
    TRttiUtil::RegisterClass<TSchemaChoiceController>("SchemaChoiceController");
    TRttiUtil::RegisterClass<T1ItemSourceSetController>("1ItemSourceSetController");
    TRttiUtil::RegisterClass<TNItemSourceSetController>("NItemSourceSetController");
}

void RegisterDestPages() {
    TRttiUtil::RegisterClass<TMongoCollectionDestUIPackage>("MongoCollectionDestUIPackage");
    TRttiUtil::RegisterClass<TMongoCollectionsContainUIPackage>("MongoCollectionsContainUIPackage");
    TRttiUtil::RegisterClass<TNItemDestSetUIPackage>("NItemDestSetUIPackage");
    TRttiUtil::RegisterClass<TMongoCollectionDestController>("MongoCollectionDestController");
    TRttiUtil::RegisterClass<TMongoCollectionsContainController>(
        "MongoCollectionsContainController");
    TRttiUtil::RegisterClass<T1ItemDestSetController>("1ItemDestSetController");
    TRttiUtil::RegisterClass<TNItemDestSetController>("NItemDestSetController");
}

}  // namespace

void RegisterWizardClasses() {
    RegisterFrameClasses();
    RegisterMapPageClasses();
    RegisterItemMapPageClasses();
    RegisterDialogs();
    RegisterSourcePages();
    RegisterDestPages();
}

}  // namespace quarlen
