// Handing an item's related rows from its reader to its writer: the reader
// is found through a row window, a writer that embeds learns of an item
// without embeds, a writer that cannot embed fails an item with embeds, and
// each record's sets reach the writer.
#include "convert/embed_binding.h"

#include <gtest/gtest.h>

#include "support/memory_reader_writer.h"

namespace quarlen {
namespace {

using test::TMemoryDataReader;
using test::TMemoryDataWriter;

// Two records; each has one child row holding the record's number.
class EmbeddingReader : public TMemoryDataReader, public IEmbeddingReader {
public:
    explicit EmbeddingReader(std::vector<TEmbedLayout> layouts)
        : TMemoryDataReader({"ID"}, {{"1"}, {"2"}}), layouts_(std::move(layouts)) {}

    const std::vector<TEmbedLayout>& EmbedLayouts() const override { return layouts_; }
    const std::vector<TEmbeddedSet>& CurrentEmbedded() override {
        sets_.assign(1, TEmbeddedSet());
        sets_[0].Rows.push_back({{std::to_string(GetRecordIndex())}, {false}, {}});
        return sets_;
    }

private:
    std::vector<TEmbedLayout> layouts_;
    std::vector<TEmbeddedSet> sets_;
};

class EmbeddingWriter : public TMemoryDataWriter, public IEmbeddingWriter {
public:
    EmbeddingWriter() : TMemoryDataWriter({"ID"}) {}

    void SetEmbedLayouts(const std::vector<TEmbedLayout>& layouts) override {
        Layouts.push_back(layouts.size());
    }
    void SetEmbedded(const std::vector<TEmbeddedSet>& sets) override {
        Children.push_back(sets.at(0).Rows.at(0).Values.at(0));
    }

    // The number of layouts of each SetEmbedLayouts, the child of each record.
    std::vector<std::size_t> Layouts;
    std::vector<std::string> Children;
};

std::vector<TEmbedLayout> OneLayout() {
    TEmbedLayout layout;
    layout.Field = "lines";
    layout.FieldNames = {"N"};
    return {layout};
}

TEST(EmbedBindingTest, TheReaderIsFoundThroughARowWindow) {
    EmbeddingReader reader(OneLayout());
    TPartRowDataReader window(&reader, 1, 2);
    EmbeddingWriter writer;
    reader.Open();
    TEmbedBinding binding;
    binding.Bind(window, writer);
    for (; window.HasNext(); window.Next()) binding.GiveRecord();
    EXPECT_EQ(writer.Layouts, (std::vector<std::size_t>{1}));
    EXPECT_EQ(writer.Children, (std::vector<std::string>{"1", "2"}));
}

TEST(EmbedBindingTest, WhatEachPairOfReaderAndWriterGets) {
    struct Case {
        const char* name;
        bool readerEmbeds;
        bool writerEmbeds;
        bool fails;
        std::vector<std::size_t> layouts;
    };
    const std::vector<Case> cases = {
        {"both embed", true, true, false, {1}},
        {"a plain item tells an embedding writer so", false, true, false, {0}},
        {"a writer that cannot embed fails the item", true, false, true, {}},
        {"neither", false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmbeddingReader embedding(OneLayout());
        TMemoryDataReader plain({"ID"}, {{"1"}});
        EmbeddingWriter embeddingWriter;
        TMemoryDataWriter plainWriter({"ID"});
        TDataReader& reader = c.readerEmbeds ? static_cast<TDataReader&>(embedding) : plain;
        TDataWriter& writer =
            c.writerEmbeds ? static_cast<TDataWriter&>(embeddingWriter) : plainWriter;
        reader.Open();
        TEmbedBinding binding;
        if (c.fails) {
            EXPECT_THROW(binding.Bind(reader, writer), std::runtime_error);
            continue;
        }
        binding.Bind(reader, writer);
        binding.GiveRecord();
        EXPECT_EQ(embeddingWriter.Layouts, c.layouts);
        EXPECT_EQ(embeddingWriter.Children.size(), c.readerEmbeds && c.writerEmbeds ? 1u : 0u);
    }
}

}  // namespace
}  // namespace quarlen
