#include "orvane/app/ProgramStrings.h"

#include <algorithm>
#include <iterator>

namespace orvane::app {
namespace {

struct Entry {
    int id;
    const char16_t* text;
};

// Sorted by number.
constexpr Entry kStrings[] = {
    {100, u"&About Orvane..."},
    {166, u"\nLock Window"},
    {1024, u"The item whose messages, files and people are shown: pick a recent one, or type a "
           u"name and press Enter"},
    {32800, u"\nWatch Applications"},
    {32801, u"\nShow Messages"},
    {32802, u"\nShow Files"},
    {32803, u"\nShow People"},
    {32806, u"Name"},
    {32807, u"Date Modified"},
    {32808, u"Size"},
    {32809, u"Relationship"},
    {32810, u"Subject"},
    {32811, u"From"},
    {32812, u"Date"},
    {32813, u"Name"},
    {32814, u"Email Address"},
    {32815, u"Orvane project files (*.ovn)|*.ovn|Person Files (*.psn)|*.psn|All files (*.*)|*.*||"},
    {32817, u"ovn"},
    {32818, u"psn"},
    {32821, u"Error loading backtrail from the registry. Please restart Orvane."},
    {32822, u"Error saving backtrail to the registry. Please restart Orvane."},
    {32824, u"Error setting active noun. Please restart Orvane."},
    {32825, u"Orvane experienced an error while gathering data. Please restart Orvane."},
    {32828, u"Unable to connect to the Orvane database. Please restart Orvane."},
    {32830, u"Unable to start Orvane Helper application. Please reinstall Orvane."},
    {32832, u"About "},
    {32833, u"Version "},
    {32834, u" Build "},
    {32836, u"Yesterday"},
    {32837, u"Today"},
    {32838, u"fw: "},
    {32839, u"re: "},
    {32842, u"Error reading file."},
    {32843, u"Error writing file."},
    {32845, u"Error opening noun."},
    {32846, u"Error getting full message text."},
    {32847, u"Error processing signal from the Orvane database"},
    {32848, u"Error disconnecting from the Orvane database. Please restart Orvane."},
    {32849, u"Error retrieving list of email agents."},
    {32850, u"Error getting email folders."},
    {32851, u"Error getting folders that should be monitored."},
    {32852, u"Error setting monitored folders."},
    {32853, u"Error getting default email profile."},
    {32854, u"Error getting email profiles."},
    {32855, u"Error setting active profile."},
    {32856, u"Error stopping task."},
    {32857, u"Error retrieving list of file system agents."},
    {32858, u"Error starting data gathering. Please restart Orvane."},
    {32859, u"Could not gather the data associated with the currently active item."},
    {32862, u"Unknown"},
    {32864, u"Unable to write to disk. Please free some space and repeat the operation."},
    {32865, u"Orvane has gathered nothing named \"^name^\"."},
    {32866, u"Type a person's name or e-mail address, the subject of a message or the name of a "
            u"file as Orvane gathered it; a file not gathered yet becomes known when it is opened "
            u"with File > Open."},
    {32867, u"Error setting active noun."},
    {32868, u"Orvane could not open \"^file^\"."},
    {57666, u"&Details >>"},
    {57667, u"<< &Details"},
    {57668, u"Completed"},
    {57669, u", estimated remaining time: "},
    {57670, u"sec"},
    {57671, u"min"},
    {57672, u"hour"},
    {57673, u"hours"},
    {57674, u"Task"},
    {57675, u"Progress"},
    {57676, u"Remaining"},
    {57677, u"Current Action"},
    {57679, u"Aborted"},
    {57680, u"Starting..."},
    {57681, u"Fatal error"},
    {57682, u"Information"},
    {57683, u"Warning"},
    {57684, u"Error"},
    {57687, u"%d message displayed"},
    {57688, u"%d file displayed"},
    {57689, u"%d person displayed"},
    {57690, u"%d messages displayed"},
    {57691, u"%d files displayed"},
    {57692, u"%d people displayed"},
    {57693, u"Orvane Setup Wizard"},
    {57694, u"%d messages, %d files, %d people displayed"},
    {57695, u"Total of %d folders selected:\n"},
    {57696, u"No folders selected."},
    {57697, u"One folder selected: "},
    {57698, u"Orvane will gather data from the profile you choose."},
    {57699, u"Orvane will watch the email folders you select."},
    {57700, u"Orvane is ready to start adding files and email to its database. "},
    {57701, u"Are you sure you want to exit %s before setup is complete?"},
    {57702, u"Select project file"},
    {57703, u"Orvane is adding files and email to its database. "},
    {57704, u"Operation complete, click the next button below to proceed."},
    {57706, u"Outlook must be running to complete the setup process. Orvane needs to communicate "
            u"with Outlook to index your email messages."},
    {57707, u"&Cancel"},
    {57708, u"&Launch Outlook"},
    {57716, u"Selecting Cancel will abort the setup process."},
    {57717, u"Setup Wizard"},
    {57722, u"Orvane could not find the specified file."},
    {57723, u"Orvane could not open the specified message."},
    {57724, u"Orvane could not open the data associated with the specified person."},
    {57725, u"Outlook must be running to complete the setup process."},
    {57726, u"Please start Outlook and return to the Setup Wizard."},
    {57727, u"OK"},
    {57728, u"Please wait... Retrieving email folders..."},
    {57729, u"Outlook must be running in order to display messages."},
    {57730, u"Build or install Orvane again: its help pages belong in the folder \"help\" beside "
            u"the program."},
    {61700, u"Failed to create empty document."},
};

} // namespace

std::u16string loadString(int id) {
    const auto found = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                        [](const Entry& e, int key) { return e.id < key; });
    if (found == std::end(kStrings) || found->id != id) {
        return {};
    }
    return found->text;
}

} // namespace orvane::app
