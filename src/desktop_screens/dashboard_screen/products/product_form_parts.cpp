/*
 * Creates the inputs of a product form and wires those that depend on each other: the margin
 * follows the two prices, the preview follows the barcode field. The object is a child of the page
 * and leaves the final layout to the form, which gets a filled card from fieldGrid() and a button
 * row from buttonRow(). followUser() and followCategories() are not run by the constructor; a form
 * calls them to fill the created-by box and the category list and to keep them current.
 */
#include "desktop_screens/dashboard_screen/products/product_form_parts.h"

#include "core/localization/app_language.h"
#include "core/localization/enter_hint.h"
#include "core/shell/detached_task.h"
#include "core/values/product_form_rules.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/products/add_category_dialog.h"
#include "desktop_screens/dashboard_screen/products/barcode_preview.h"
#include "desktop_screens/dashboard_screen/products/category_field.h"
#include "desktop_screens/dashboard_screen/products/product_field_grid.h"
#include "desktop_screens/dashboard_screen/products/product_picture_box.h"
#include "desktop_screens/dashboard_screen/products/unit_box.h"
#include "models/category.h"
#include "providers/category_provider.h"
#include "providers/user_provider.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The page is the field's parent from the start, so a field that a form puts in no layout is still
// deleted with the page.
QLineEdit* plainProductField(QWidget* page, const QString& label, const char* objectName) {
    auto* field = new QLineEdit(page);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setPlaceholderText(EnterHint::of(label));
    return field;
}

} // namespace

// The two label parameters have the same names as the members. In the body the names mean the
// parameters; the stored copies serve fieldGrid() later.
ProductFormParts::ProductFormParts(CategoryProvider& categoryHolder, UserProvider& userHolder, QWidget* page,
                                   const QString& nameLabel, const QString& skuLabel)
    : QObject(page)
    , nameLabel(nameLabel)
    , skuLabel(skuLabel)
    , _page(page) {
    categories = &categoryHolder;
    users = &userHolder;
    name = plainProductField(page, nameLabel, "productNameField");
    sku = plainProductField(page, skuLabel, "skuField");
    purchasePrice = plainProductField(page, QStringLiteral("Purchase Price"), "purchasePriceField");
    salePrice = plainProductField(page, QStringLiteral("Sale Price"), "salePriceField");
    margin = new QLabel(page);
    margin->setObjectName(QStringLiteral("marginBox"));
    margin->setProperty("role", "readOnlyBox");
    quantity = plainProductField(page, QStringLiteral("Quantity"), "quantityField");
    category = new CategoryField(page);
    category->setObjectName(QStringLiteral("categoryField"));
    newCategory = new QPushButton(Lang::translate(QStringLiteral("New category")), page);
    newCategory->setObjectName(QStringLiteral("newCategoryLink"));
    newCategory->setProperty("variant", "text");
    newCategory->setCursor(Qt::PointingHandCursor);
    // As tall as the label beside it, so the fields of the row stay level.
    newCategory->setStyleSheet(QStringLiteral("QPushButton { min-height: 0; padding: 0; }"));
    brand = plainProductField(page, QStringLiteral("Brand"), "brandField");
    unit = new UnitBox(page);
    quantityAlert = plainProductField(page, QStringLiteral("Quantity Alert"), "quantityAlertField");
    barcode = new QLineEdit(page);
    barcode->setObjectName(QStringLiteral("barcodeField"));
    barcode->setPlaceholderText(Lang::translate(QStringLiteral("Enter barcode manually")));
    barcodePreview = new BarcodePreview(page);
    createdBy = new QLabel(page);
    createdBy->setObjectName(QStringLiteral("createdByBox"));
    createdBy->setProperty("role", "readOnlyBox");
    picture = new ProductPictureBox(page);

    connect(purchasePrice, &QLineEdit::textChanged, this, &ProductFormParts::updateMargin);
    connect(salePrice, &QLineEdit::textChanged, this, &ProductFormParts::updateMargin);
    connect(barcode, &QLineEdit::textChanged, barcodePreview, &BarcodePreview::setValue);
    connect(newCategory, &QPushButton::clicked, this,
            [this] { DetachedTask::start(addNewCategory(), QStringLiteral("Add new category")); });
    // No textChanged signal has been sent yet, so the margin box gets its first text here.
    updateMargin();
}

// The label must come in untranslated, since it is the key for the translation made here.
QWidget* ProductFormParts::labelled(const QString& englishLabel, QWidget* field, QWidget* besideLabel,
                                    QWidget* under) const {
    return ProductFieldGrid::labelled(Lang::translate(englishLabel), field, besideLabel, under);
}

// When the rules give no text for the two prices, zeros are shown, so the box is not left blank.
void ProductFormParts::updateMargin() {
    const QString text = ProductFormRules::marginText(purchasePrice->text(), salePrice->text());
    margin->setText(text.isEmpty() ? QStringLiteral("0.00 (0.00%)") : text);
}

// The fallback is used both when the user provider is gone and when it has no current user.
QString ProductFormParts::userName(const QString& fallback) const {
    if (users && users->currentUser()) {
        return users->currentUser()->name;
    }
    return fallback;
}

// The fallback is stored because the connected lambda runs long after the caller's string may be
// gone. Each call adds another connection, so a form needs to call this only once.
void ProductFormParts::followUser(const QString& fallback) {
    _createdByFallback = fallback;
    createdBy->setText(userName(fallback));
    if (users) {
        connect(users, &UserProvider::changed, this, [this] { createdBy->setText(userName(_createdByFallback)); });
    }
}

void ProductFormParts::followCategories() {
    if (!categories) {
        return;
    }
    // Needs no null check of its own: it runs once right below, after the check above, and
    // otherwise only on the provider's own signal.
    auto names = [this] {
        QStringList list;
        for (const Category& each : categories->categories()) {
            list.append(each.name);
        }
        category->setCategories(list);
    };
    connect(categories, &CategoryProvider::changed, this, names);
    // Shows the categories already held at once; the queued load then brings the list up to date
    // through the changed signal.
    names();
    QPointer<CategoryProvider> holder = categories;
    // Queued, so the form can be finished before the load starts. The call is dropped if this
    // object is deleted first, and the copied QPointer tells whether the provider still exists.
    QTimer::singleShot(0, this, [holder] {
        if (holder) {
            DetachedTask::start(holder->loadCategories(), QStringLiteral("Load categories"));
        }
    });
}

// Asks for a name, has the provider add the category and then puts it in the category field. The
// dialog, this object and the provider can each disappear during the waits, so each is tested
// before it is used again.
QCoro::Task<void> ProductFormParts::addNewCategory() {
    QPointer<ProductFormParts> self(this);
    QPointer<AddCategoryDialog> dialog = new AddCategoryDialog(_page->window());
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) {
        co_return;
    }
    // Result and name are read before the dialog is released. The release comes before the early
    // return, so Cancel or an empty name leaves no dialog behind.
    const bool accepted = dialog->result() == QDialog::Accepted;
    const QString chosen = dialog->name();
    dialog->deleteLater();
    if (!self || !accepted || chosen.isEmpty()) {
        co_return;
    }
    QPointer<CategoryProvider> holder = categories;
    if (!holder) {
        co_return;
    }
    Category made;
    made.name = chosen;
    made.status = true;
    made.createdOn = QDateTime::currentDateTime();
    made.isSynced = 0;
    const bool added = co_await holder->addCategory(made);
    if (!self) {
        co_return;
    }
    if (added) {
        // Set only after the provider has added the category, so a failed attempt leaves the
        // earlier entry in the field.
        category->setText(chosen);
        AppNotifier::success(_page, Lang::translate(QStringLiteral("Category added")));
    } else {
        AppNotifier::error(_page, Lang::translate(QStringLiteral("Failed to add category")));
    }
}

// The SKU input comes from the caller, so a form can pass the plain field or a box of its own
// around it, with a note below. Although the method is const, it moves the shared inputs into the
// new card, and a widget can stand in one place only, so call it once per form. The barcode, its
// preview, the picture and the created-by box are not included; the form places them itself.
ProductFieldGrid* ProductFormParts::fieldGrid(QWidget* skuField, QWidget* underSku) const {
    auto* grid = new ProductFieldGrid(Lang::translate(QStringLiteral("Product Information")));
    grid->addPair(labelled(nameLabel, name), labelled(skuLabel, skuField, nullptr, underSku));
    grid->addPair(labelled(QStringLiteral("Purchase Price"), purchasePrice),
                  labelled(QStringLiteral("Sale Price"), salePrice));
    grid->addPair(labelled(QStringLiteral("Margin (Amount & %)"), margin),
                  labelled(QStringLiteral("Quantity"), quantity));
    grid->addPair(labelled(QStringLiteral("Category"), category, newCategory),
                  labelled(QStringLiteral("Brand"), brand));
    grid->addPair(labelled(QStringLiteral("Unit"), unit),
                  labelled(QStringLiteral("Quantity Alert"), quantityAlert));
    return grid;
}

// The two buttons are handed back through the reference parameters because nothing is connected
// here; the caller does that. saveText is shown as it comes, unlike "Cancel", so it has to be
// translated already. The row has no parent, and the buttons get theirs when the caller adds it to
// a widget's layout.
QHBoxLayout* ProductFormParts::buttonRow(const QString& saveText, const QString& saveName, QPushButton*& cancel,
                                         BusyButton*& save) const {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setCursor(Qt::PointingHandCursor);
    save = new BusyButton(saveText);
    save->setObjectName(saveName);
    save->setProperty("variant", "primary");
    save->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    return buttons;
}
