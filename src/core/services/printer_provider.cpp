/*
 * Finds a ready network printer service, either from the device's stored settings or from the
 * branch details the backend sends. branchPrinterServiceProvider asks the slip rule first, then
 * loads the local settings and uses printerServiceProvider, or goes through the cached branch
 * details. printerServiceProvider only peeks at the preference providers, so it answers at once
 * and gives none until the address has been read. The PrintingContext is held by plain reference
 * and has to outlive this object, while the API client is watched through a QPointer.
 */
#include "core/services/printer_provider.h"

#include "core/network/api_client.h"
#include "core/services/printer_preferences.h"
#include "core/services/printing_context.h"
#include "core/services/slip_printer_rule.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QPointer>

namespace {

// Takes its arguments by value because they have to last across the await. A missing client, a
// failed request and a reply that is no JSON object all end in the same catch, which logs and
// gives none.
QCoro::Task<std::optional<Json>> loadBranchDetails(QPointer<ApiClient> client, QString branchId) {
    try {
        if (!client)
            throw std::runtime_error("API client gone");
        const HttpReply reply = co_await client->get(QStringLiteral("/api/pos/branch/") + branchId);
        if (!reply.data.is_object())
            throw std::runtime_error("Branch details are not a JSON object");
        co_return reply.data;
    } catch (const std::exception &error) {
        Log::line(QStringLiteral("BranchDetailsProvider"),
                  QStringLiteral("Error loading branch details: ") + exceptionText(error));
        co_return std::nullopt;
    }
}

// Starts the reads of the local printer's settings, so that a later look finds them.
QCoro::Task<> readLocalPrinter(PrinterPreferences &preferences) {
    co_await preferences.printerIpProvider().read();
    co_await preferences.printerPortProvider().read();
    co_await preferences.printerModelProvider().read();
}

} // namespace

PrinterProviders::PrinterProviders(ApiClient &apiClient, PrintingContext &printing)
    : _printing(printing),
      _branchDetails([client = QPointer<ApiClient>(&apiClient)](const QString &branchId) {
          return loadBranchDetails(client, branchId);
      }) {}

QCoro::Task<std::optional<PrinterService>> PrinterProviders::branchPrinterServiceProvider(QString branchId) {
    PrinterPreferences &preferences = _printing.printerPreferences();
    const SlipPrinterRule::DevicePrinterSettings device =
        co_await SlipPrinterRule::readDevicePrinterSettings(_printing.selection());
    if (SlipPrinterRule::slipDestination(SlipPrinterRule::SlipRoad::qrOrder, device) ==
        SlipPrinterRule::SlipDestination::deviceNetworkPrinter) {
        // The reads must finish before the next line: printerServiceProvider only peeks and would
        // find no address on a fresh start.
        co_await readLocalPrinter(preferences);
        co_return printerServiceProvider();
    }
    const std::optional<Json> details = co_await _branchDetails.read(branchId);
    if (!details || !details->contains("printer") || !(*details)["printer"].is_object())
        co_return std::nullopt;
    const Json &printer = (*details)["printer"];
    const auto ip = printer.find("ipAddress");
    // The type is tested before get, which would throw on a number or null; an empty address
    // counts as no printer.
    if (ip == printer.end() || !ip->is_string() || ip->get<std::string>().empty())
        co_return std::nullopt;
    int port = 9100;
    // Any JSON number is taken and cut to an integer, so 9101 and 9101.0 both give 9101. A port
    // sent as the text "9101" is passed over and 9100 stays.
    if (const auto value = printer.find("port"); value != printer.end() && value->is_number())
        port = static_cast<int>(value->get<double>());
    // A model named by the branch wins; without one the model stored on this device is used.
    PrinterModel model;
    if (const auto value = printer.find("model"); value != printer.end() && value->is_string())
        model = printerModelFromStorageValue(QString::fromStdString(value->get<std::string>()));
    else
        model = co_await preferences.printerModelProvider().read();
    co_return PrinterService(_printing.networkPrinting(), QString::fromStdString(ip->get<std::string>()), port, model);
}

std::optional<PrinterService> PrinterProviders::printerServiceProvider() {
    PrinterPreferences &preferences = _printing.printerPreferences();
    const AsyncValue<std::optional<QString>> address = preferences.printerIpProvider().peek();
    if (!address.hasData() || address.hasError() || !*address.data || (*address.data)->isEmpty()) {
        // Starts the reads only if the address was never read, is not being read and has not
        // failed, so repeated calls do not pile up reads. This call still returns none; a later
        // one finds the values.
        if (!address.hasData() && !address.isLoading && !address.hasError())
            runDetached(readLocalPrinter(preferences), QStringLiteral("PrinterProvider"));
        return std::nullopt;
    }
    const AsyncValue<int> port = preferences.printerPortProvider().peek();
    const AsyncValue<PrinterModel> model = preferences.printerModelProvider().peek();
    // The address is read before port and model, so it can be known while they are not; until then
    // 9100 and tmM30 stand in.
    return PrinterService(_printing.networkPrinting(), **address.data, port.data.value_or(9100),
                          model.data.value_or(PrinterModel::tmM30));
}
