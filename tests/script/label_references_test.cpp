#include "script/event.h"
#include "script/label_references.h"
#include "script/product.h"
#include "script/protocol.h"
#include "script/protocol_list.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

std::unique_ptr<CCmnd> Command(const char* name, std::initializer_list<const char*> params) {
    auto command = std::make_unique<CCmnd>(name);
    for (const char* p : params) {
        CParam& param = command->m_Params[static_cast<std::size_t>(command->m_nParamCount++)];
        param.m_strText = p;
        EXPECT_TRUE(param.ParseTypes());
    }
    return command;
}

// Which fields name a label goes by the parameter types of the commands the compiler may match:
// the events protocol's, and those of the protocol of the port the first parameter names. A
// plain string that spells the label, a resource's name and a word of Data4 beside the label
// are left alone.
TEST(LabelReferences, TheProtocolsParameterTypesDecide) {
    CProtocol events;
    events.m_poCmndList.push_back(Command("IfOn:Jump", {"input|flag", "bytelabel"}));
    events.m_poCmndList.push_back(Command("Msgout:Port", {"port", "datastring|string"}));
    events.m_poCmndList.push_back(Command("IfVarEQ:Value", {"var", "byte", "wordlabel|byte"}));
    CProList protocols;
    auto deck = std::make_unique<CProtocol>();
    deck->m_strMaker = "Acme";
    deck->m_strModel = "Deck";
    deck->m_poCmndList.push_back(Command("Locate:Cue", {"port", "byte", "string", "bytelabel"}));
    protocols.AddTail(std::move(deck));
    CProduct product;
    product.m_wPorts = 1;
    product.m_Ports[0].m_strName = "Deck";
    product.m_Ports[0].m_strProtocol = "Acme_Deck";
    const LabelProtocols where{&events, &protocols, &product};

    const struct {
        const char* event;
        const char* data[4];
        unsigned naming; // the fields that name "Done"
        const char* renamed[4];
    } cases[] = {
        {"IfOn", {"Button", " done ", "", ""}, 0b0010, {"Button", "Finale", "", ""}},
        {"ifon", {"Done", "Done", "", ""}, 0b0010, {"Done", "Finale", "", ""}},
        {"Msgout", {"Deck", "Done", "", ""}, 0, {"Deck", "Done", "", ""}},
        {"IfVarEQ", {"Count", "5", "DONE", ""}, 0b0100, {"Count", "5", "Finale", ""}},
        {"Locate", {"Deck", "3", "Done", "Done  x"}, 0b1000, {"Deck", "3", "Done", "Finale  x"}},
        {"Locate", {"Deck", "3", "Done", "x  Done"}, 0, {"Deck", "3", "Done", "x  Done"}},
        {"Locate", {"Spare", "3", "x", "y Done"}, 0, {"Spare", "3", "x", "y Done"}},
        {"Goto", {"Done", "", "", ""}, 0, {"Done", "", "", ""}},
    };
    for (const auto& c : cases) {
        CEvnt event;
        event.m_strEvent = c.event;
        event.m_strData1 = c.data[0];
        event.m_strData2 = c.data[1];
        event.m_strData3 = c.data[2];
        event.m_strData4 = c.data[3];
        SCOPED_TRACE(std::string(c.event) + " " + c.data[1] + " " + c.data[3]);
        EXPECT_EQ(FieldsNamingLabel(event, "Done", where), c.naming);
        EXPECT_EQ(RenameLabelReferences(event, "Done", "Finale", where), c.naming);
        EXPECT_EQ(event.m_strData1, c.renamed[0]);
        EXPECT_EQ(event.m_strData2, c.renamed[1]);
        EXPECT_EQ(event.m_strData3, c.renamed[2]);
        EXPECT_EQ(event.m_strData4, c.renamed[3]);
    }
}

} // namespace
