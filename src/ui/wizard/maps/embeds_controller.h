// The embeds of the item of a table or query session on the field map page:
// the page's embed list shows the embeds the session keeps for the source
// the user chose, and each change goes back into the session's embeds.
#pragma once

#include "session/embed_options.h"
#include "session/source_options.h"
#include "ui/data_convert_controller.h"
#include "ui/wizard/maps/embed_dialog.h"

namespace quarlen {

class TSourceSetOptions;

// The host of a source's embeds: its table (none for a query) and columns.
TEmbedHost EmbedHostOf(TSourceOptions& source);

class TItemEmbedsController : public TDataConvertController {
public:
    // Neither is owned; the model is the session's TEmbedOptions.
    TItemEmbedsController(TEmbedListEditor& editor, TSourceSetOptions& sources);
    ~TItemEmbedsController() override;
    std::string ClassName() const override { return "TItemEmbedsController"; }

    // The list shows the embeds of the current source.
    void LoadOptions() override;
    // Only the current source's embeds stay: those of a table chosen before
    // and left would otherwise be saved with the session.
    void SaveOptions() override;

private:
    TEmbedOptions& Embeds() const;

    TEmbedListEditor& editor_;
    TSourceSetOptions& sources_;
};

}  // namespace quarlen
