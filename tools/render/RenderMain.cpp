// pulsotrope-render: plays audio through the built plug-in module as a host does and
// writes the result, a picture and a summary. `pulsotrope-render --help` explains it.

#include "tools/render/RenderJob.h"
#include "tools/render/RenderPicture.h"

#include <juce_events/juce_events.h>

#include <exception>
#include <iostream>

int main (int argc, char* argv[])
{
    using namespace pulsotrope::render;

    try
    {
        useOnlyThePicturesFont();
        juce::ScopedJuceInitialiser_GUI juceInitialiser;

        juce::StringArray arguments;

        for (int i = 1; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));

        juce::String error;
        const auto options = parseRenderOptions (arguments, juce::File::getCurrentWorkingDirectory(), error);

        if (! options)
        {
            std::cerr << "pulsotrope-render: " << error << "\n"
                      << "Run 'pulsotrope-render --help' for the options.\n";
            return exitBadUsage;
        }

        if (options->showHelp)
        {
            std::cout << renderUsage (defaultModules());
            return exitDone;
        }

        return runRender (*options);
    }
    catch (const std::exception& e)
    {
        std::cerr << "pulsotrope-render: " << e.what() << "\n";
        return exitFailed;
    }
}
