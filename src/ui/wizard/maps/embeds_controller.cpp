/*
 * Connects the field map page's embed list to the session's TEmbedOptions. LoadOptions points the
 * list at the current source and shows the embeds stored under its embed item name. Each change
 * the user makes is written straight back under that name, and SaveOptions then drops the embeds
 * of every other item.
 */
#include "ui/wizard/maps/embeds_controller.h"

#include "oracle/db_source_options.h"
#include "session/set_options.h"

namespace quarlen {

// A table source gives its schema and name. Any other source gets an empty schema and table, so
// the list asks for the choices of a query's result from its columns.
TEmbedHost EmbedHostOf(TSourceOptions& source) {
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&source))
        return {table->SchemaOptions().SourceSchema, table->GetSourceName(), source.OriginColumns,
                1};
    return {{}, {}, source.OriginColumns, 1};
}

TItemEmbedsController::TItemEmbedsController(TEmbedListEditor& editor, TSourceSetOptions& sources)
    : editor_(editor), sources_(sources) {
    editor_.OnChange = [this] {
        // The embeds are stored on every change, not only on save, so the session's embeds stay in
        // step with the list.
        Embeds().SetEmbedsOf(sources_.SourceOptions().EmbedItemName(), editor_.Embeds());
    };
}

// The list outlives the controller in its window.
TItemEmbedsController::~TItemEmbedsController() { editor_.OnChange = nullptr; }

TEmbedOptions& TItemEmbedsController::Embeds() const {
    return *CastTo<TEmbedOptions>(Model(), "TDataConvertModel", "TEmbedOptions");
}

void TItemEmbedsController::LoadOptions() {
    TSourceOptions& source = sources_.SourceOptions();
    editor_.SetHost(EmbedHostOf(source));
    editor_.SetEmbeds(Embeds().EmbedsOf(source.EmbedItemName()));
}

void TItemEmbedsController::SaveOptions() {
    const std::string item = sources_.SourceOptions().EmbedItemName();
    // The current item's embeds are read before Items is cleared, because clearing discards them.
    std::vector<TEmbedSpec> current = Embeds().EmbedsOf(item);
    Embeds().Items.clear();
    Embeds().SetEmbedsOf(item, std::move(current));
}

}  // namespace quarlen
