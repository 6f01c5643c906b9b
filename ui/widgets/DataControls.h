#pragma once

class Dataset;
class Prompter;
class QWidget;

// Binds every data-aware control in root's tree (root included) to dataset,
// each to the field its dynamic property "dataField" names; a .ui file sets
// the property, so a window binds all its controls with one call.
void bindDataControls(QWidget *root, Dataset *dataset, Prompter *prompter);
