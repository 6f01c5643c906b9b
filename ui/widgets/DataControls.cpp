#include "ui/widgets/DataControls.h"

#include "ui/widgets/DataLink.h"

#include <QWidget>

void bindDataControls(QWidget *root, Dataset *dataset, Prompter *prompter)
{
    // Each control's link is its direct child; a recursive search from root
    // reaches every control below it, and the links of root itself too.
    const QList<DataLink *> links = root->findChildren<DataLink *>();
    for (DataLink *link : links) {
        link->setPrompter(prompter);
        link->setDataSource(dataset);
    }
}
