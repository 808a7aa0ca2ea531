// Fuzzes the protocol editor's open and save: whatever file opens (leniently, as the editor
// reads) is saved unedited, which must give the very bytes it was read from; and the writer's
// text of the model must read back to the very same model. Bad input ends in a message, never
// a fault.
#include "pactwright/core/pactwright_doc.h"
#include "pactwright/core/protocol_writer.h"
#include "platform/ui_services.h"
#include "tests/pactwright/protocol_snapshot.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::SilentUi ui;
    platform::SetUi(&ui);
    static const std::string base = "/tmp/pactwright-fuzz-" + std::to_string(::getpid());
    const std::string in = base + ".pcl", out = base + "-saved.pcl";
    {
        std::ofstream file(in, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    pactwright::CPactwrightDoc doc;
    if (doc.OnOpenDocument(in)) {
        if (!doc.OnSaveDocument(out))
            std::abort(); // a model read from a file always saves
        {
            std::ifstream saved(out, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(saved)), {});
            if (bytes != std::string(reinterpret_cast<const char*>(data), size))
                std::abort(); // unedited, the file is written as it was read
        }
        // The writer's own text, as an edit would make it: without and with the file's
        // comment lines, which change nothing that is read.
        const pactwright::ProtocolComments comments =
            pactwright::ProtocolComments::Read(
                std::string_view(reinterpret_cast<const char*>(data), size), doc.Protocol())
                .PlacedIn(doc.Protocol());
        for (const pactwright::ProtocolComments* with :
             {static_cast<const pactwright::ProtocolComments*>(nullptr), &comments}) {
            {
                std::ofstream file(out, std::ios::binary | std::ios::trunc);
                file << pactwright::WriteProtocolText(doc.Protocol(), with);
            }
            CProtocol again;
            again.SetReading(ProtocolReading::Lenient);
            if (!again.ReadDevice(out) || !again.LoadCommands())
                std::abort();
            if (pactwright_test::Snapshot(again) != pactwright_test::Snapshot(doc.Protocol())) {
                std::fprintf(stderr, "saved file reads back differently:\n%s\n---\n%s\n",
                             pactwright_test::Snapshot(doc.Protocol()).c_str(),
                             pactwright_test::Snapshot(again).c_str());
                std::abort();
            }
        }
    }
    ::unlink(in.c_str());
    ::unlink(out.c_str());
    platform::SetUi(nullptr);
    return 0;
}
