// Renders every control of ui/controls and the editor's panels in their main states into
// PNG sheets, without a display: each control is built unattached to a window, bound to a
// real processor's parameters and published values, and painted into an image.
//
//   pulsotrope_gallery <output folder>
//
// Exits with 1 when a sheet could not be written.

#include "tools/gallery/GalleryDisplay.h"
#include "tools/gallery/GallerySheet.h"

#include <iostream>
#include <memory>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: pulsotrope_gallery <output folder>\n";
        return 2;
    }

    const gallery::GalleryDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    auto lookAndFeel = std::make_unique<PulsotLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    bool written = true;
    {
        PulsotropeProcessor processor;
        using Maker = gallery::Sheets (*) (PulsotropeProcessor&, const PulsotLookAndFeel&);
        const Maker makers[] = {
            gallery::makeBasicControlSheets,
            gallery::makeCenterPanelSheets,
            gallery::makeCompositeControlSheets,
            gallery::makeRowSheets,
            gallery::makeTopBarSheets,
            gallery::makeOutFilterSheets,
            gallery::makeLeftPanelSheets,
            gallery::makeRightPanelSheets,
            gallery::makeEditorSheets,
        };

        for (auto* make : makers)
            for (const auto& sheet : make (processor, *lookAndFeel))
                written = sheet.writeTo (folder) && written;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel.reset();

    std::cout << (written ? "wrote the gallery to " : "could not write the gallery to ") << folder.getFullPathName() << "\n";
    return written ? 0 : 1;
}
