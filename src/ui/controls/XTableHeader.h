#pragma once
// The styled header strip that windows install above their tables.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class XTableHeader : public QObject {
public:
  static constexpr const char kDefaultDefinition[] = "XTableHeader";

  ~XTableHeader() override;
  // Null without a container, or for a definition that does not exist.
  static std::unique_ptr<XTableHeader> installTableHeaderView(QWidget* container);
  static std::unique_ptr<XTableHeader> installTableHeaderView(const QString& definition, QWidget* container);

  QWidget* view() const { return view_; }
  void viewDidLoad() {}

private:
  XTableHeader() = default;
  QPointer<QWidget> view_;
};
