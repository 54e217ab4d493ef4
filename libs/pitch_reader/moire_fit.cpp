#include "pitch_reader/moire_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <tuple>
#include <vector>

namespace lenvra::pitch {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kBackground = 6;
constexpr int kHarmonics = 5;
// Each harmonic's amplitudes vary down the pattern as a quadratic in y: the
// camera's blur softens the bands more where they are narrow.
constexpr int kPowers = 3;
// The lines' printed shape changes with where their edges fall on the grid
// they were drawn on (phase psi): harmonics of phi times the first of psi.
constexpr int kGridHarmonics = 3;
constexpr int kLinear = kBackground + 2 * kHarmonics * kPowers + 2 + 4 * kGridHarmonics;
constexpr int kPhaseParams = 5;  // L', kappa0, kappa1, gamma, x1

struct Sample {
    double x, y, l, value;
    double psi;  // the lines' place on their drawing grid, cycles
    int row, col;  // grid place, for the residuals' correlation
};

void background_terms(double x, double y, double* t) {
    t[0] = 1, t[1] = x, t[2] = y, t[3] = x * x, t[4] = x * y, t[5] = y * y;
}

// cos(2 pi k phi) y^p and sin(2 pi k phi) y^p for k = 1 .. kHarmonics,
// p = 0 .. kPowers - 1.
void harmonic_terms(double phi, double y, double psi, double* t) {
    for (int k = 1; k <= kHarmonics; ++k) {
        const double c = std::cos(kTwoPi * k * phi), s = std::sin(kTwoPi * k * phi);
        double yp = 1;
        for (int p = 0; p < kPowers; ++p, yp *= y) {
            *t++ = c * yp;
            *t++ = s * yp;
        }
    }
    const double cp = std::cos(kTwoPi * psi), sp = std::sin(kTwoPi * psi);
    *t++ = cp;
    *t++ = sp;
    for (int k = 1; k <= kGridHarmonics; ++k) {
        const double c = std::cos(kTwoPi * k * phi), s = std::sin(kTwoPi * k * phi);
        *t++ = c * cp, *t++ = c * sp, *t++ = s * cp, *t++ = s * sp;
    }
}

// The model's value at a sample, and its derivative by phi.
double model_at(const Eigen::VectorXd& lin, double phi, double x, double y, double psi, double* dphi) {
    double t[kBackground];
    background_terms(x, y, t);
    double model = 0;
    for (int k = 0; k < kBackground; ++k) model += lin(k) * t[k];
    double d = 0;
    int i = kBackground;
    for (int k = 1; k <= kHarmonics; ++k) {
        const double c = std::cos(kTwoPi * k * phi), s = std::sin(kTwoPi * k * phi);
        double a = 0, b = 0, yp = 1;
        for (int p = 0; p < kPowers; ++p, yp *= y) a += lin(i++) * yp, b += lin(i++) * yp;
        model += a * c + b * s;
        d += kTwoPi * k * (-a * s + b * c);
    }
    const double cp = std::cos(kTwoPi * psi), sp = std::sin(kTwoPi * psi);
    model += lin(i) * cp + lin(i + 1) * sp;
    i += 2;
    for (int k = 1; k <= kGridHarmonics; ++k, i += 4) {
        const double c = std::cos(kTwoPi * k * phi), s = std::sin(kTwoPi * k * phi);
        const double a = lin(i) * cp + lin(i + 1) * sp, b = lin(i + 2) * cp + lin(i + 3) * sp;
        model += a * c + b * s;
        d += kTwoPi * k * (-a * s + b * c);
    }
    if (dphi) *dphi = d;
    return model;
}

struct Phase {
    double L, k0, k1, gamma, x1;
    double at(const Sample& s) const { return (k0 + k1 * s.y) * (s.l - L) * (s.x - x1 * s.y) + gamma * s.y; }
};

// The linear part (background and harmonics) for fixed phase parameters, in
// least squares; returns the residual sum of squares.
double solve_linear(const std::vector<Sample>& d, const Phase& ph, Eigen::VectorXd& lin) {
    const int m = kLinear;
    Eigen::MatrixXd AtA = Eigen::MatrixXd::Zero(m, m);
    Eigen::VectorXd Atb = Eigen::VectorXd::Zero(m);
    double bb = 0;
    std::vector<double> row(m);
    for (const Sample& s : d) {
        background_terms(s.x, s.y, row.data());
        harmonic_terms(ph.at(s), s.y, s.psi, row.data() + kBackground);
        for (int i = 0; i < m; ++i) {
            Atb(i) += row[i] * s.value;
            for (int j = i; j < m; ++j) AtA(i, j) += row[i] * row[j];
        }
        bb += s.value * s.value;
    }
    AtA = AtA.selfadjointView<Eigen::Upper>();
    lin = AtA.ldlt().solve(Atb);
    return std::max(0.0, bb - lin.dot(Atb));
}

}  // namespace

std::optional<MoireFit> fit_moire(const GreyPlane& aligned, const PatternMap& map, const PitchTestGeometry& g) {
    const double width_cols = g.pattern_right - g.pattern_left;
    const int nx = 160, ny = 200;
    const double mid_row = static_cast<double>(g.pattern_rows - 1) / 2;
    const double scale = map.s0 + map.s1 * map.row_v(mid_row);  // aligned columns per printed column
    const double cell = g.ppi / g.lpic;                           // printed columns per lens, about
    // Blur over a sample's share of the width, so each sample is the
    // average of its place.
    const int rx = std::max(0, static_cast<int>(0.5 * width_cols * scale / nx));
    const GreyPlane smooth = box_blurred(aligned, rx, 1);
    // Rows near a label line show the line, not the moiré.
    const double dv_dr = std::abs(map.row_v(mid_row + 1) - map.row_v(mid_row));
    const double line_mask = (g.line_thickness / 2.0 + 1) + 3.0 / std::max(dv_dr, 1e-6);

    std::vector<Sample> d;
    int grid_row = 0;
    for (int j = 0; j < ny; ++j) {
        const double r = (0.01 + 0.98 * j / (ny - 1)) * static_cast<double>(g.pattern_rows - 1);
        bool masked = false;
        for (const LabelLine& l : g.label_lines)
            masked = masked || std::abs(r - (l.row - g.pattern_top + (g.line_thickness - 1) / 2.0)) < line_mask;
        if (masked) continue;
        const double v = map.row_v(r);
        const double y = (r - mid_row) / g.ppi;
        const double l = g.pitch_at_row(r);
        bool any = false;
        for (int i = 0; i < nx; ++i) {
            const double X = g.pattern_left + (0.015 + 0.97 * i / (nx - 1)) * width_cols;
            if (g.centre_column && std::abs(X - g.phase_anchor) < 2 * cell + 3 / std::max(scale, 1e-6)) continue;
            const double u = map.column_u(X, v);
            if (!smooth.inside(u, v)) continue;
            const double x = (X - g.phase_anchor) / g.columns_per_label_inch;
            d.push_back({x, y, l, smooth.sample(u, v), g.cell_size * (g.lpic - l) * x, grid_row, i});
            any = true;
        }
        if (any) ++grid_row;
    }
    if (d.size() < 400) return std::nullopt;

    // The background and the drawing grid's own pattern (which does not
    // depend on the sheet), removed for the coarse search.
    std::vector<double> rest(d.size());
    {
        Eigen::MatrixXd A(static_cast<int>(d.size()), kBackground + 4);
        Eigen::VectorXd b(A.rows());
        for (std::size_t i = 0; i < d.size(); ++i) {
            double t[kBackground];
            background_terms(d[i].x, d[i].y, t);
            for (int k = 0; k < kBackground; ++k) A(static_cast<int>(i), k) = t[k];
            for (int k = 1; k <= 2; ++k) {
                A(static_cast<int>(i), kBackground + 2 * (k - 1)) = std::cos(kTwoPi * k * d[i].psi);
                A(static_cast<int>(i), kBackground + 2 * (k - 1) + 1) = std::sin(kTwoPi * k * d[i].psi);
            }
            b(static_cast<int>(i)) = d[i].value;
        }
        const Eigen::VectorXd c = A.colPivHouseholderQr().solve(b);
        const Eigen::VectorXd e = b - A * c;
        for (std::size_t i = 0; i < d.size(); ++i) rest[i] = e(static_cast<int>(i));
    }

    // Coarse search: L' over the pattern's range and half as much beyond,
    // gamma up to 3 cycles per inch either way.
    double x_lo = 1e300, x_hi = -1e300, y_lo = 1e300, y_hi = -1e300;
    for (const Sample& s : d) x_lo = std::min(x_lo, s.x), x_hi = std::max(x_hi, s.x), y_lo = std::min(y_lo, s.y), y_hi = std::max(y_hi, s.y);
    const double W = x_hi - x_lo, H = y_hi - y_lo;
    const double p_lo = std::min(g.top_pitch(), g.bottom_pitch()), p_hi = std::max(g.top_pitch(), g.bottom_pitch());
    const double range = p_hi - p_lo;
    const double L_step = std::max(0.05 / W, range / 3000);
    const double g_step = 0.05 / H, g_max = 3.0;
    std::vector<int> row_start;
    for (std::size_t i = 0; i < d.size(); ++i)
        if (i == 0 || d[i].row != d[i - 1].row) row_start.push_back(static_cast<int>(i));
    row_start.push_back(static_cast<int>(d.size()));
    const int rows = static_cast<int>(row_start.size()) - 1;
    const int ng = 2 * static_cast<int>(g_max / g_step) + 1;
    std::vector<std::complex<double>> e1(static_cast<std::size_t>(ng) * rows), e2(e1.size());
    for (int k = 0; k < ng; ++k) {
        const double gm = -g_max + k * g_step;
        for (int j = 0; j < rows; ++j) {
            const double y = d[row_start[j]].y;
            e1[static_cast<std::size_t>(k) * rows + j] = std::polar(1.0, -kTwoPi * gm * y);
            e2[static_cast<std::size_t>(k) * rows + j] = std::polar(1.0, -2 * kTwoPi * gm * y);
        }
    }
    const int nL = static_cast<int>((1.5 * range + 0.2) / L_step) + 1;
    std::vector<double> best_score(nL, -1), best_gamma(nL, 0);
#pragma omp parallel for schedule(dynamic, 4)
    for (int a = 0; a < nL; ++a) {
        const double L = p_lo - 0.25 * range - 0.1 + a * L_step;
        std::vector<std::complex<double>> z1(rows), z2(rows);
        for (int j = 0; j < rows; ++j) {
            std::complex<double> s1 = 0, s2 = 0;
            for (int i = row_start[j]; i < row_start[j + 1]; ++i) {
                const double f = (d[i].l - L) * d[i].x;
                const std::complex<double> p = std::polar(1.0, -kTwoPi * f);
                s1 += rest[i] * p;
                s2 += rest[i] * p * p;
            }
            z1[j] = s1, z2[j] = s2;
        }
        for (int k = 0; k < ng; ++k) {
            std::complex<double> t1 = 0, t2 = 0;
            const std::complex<double>* E1 = &e1[static_cast<std::size_t>(k) * rows];
            const std::complex<double>* E2 = &e2[static_cast<std::size_t>(k) * rows];
            for (int j = 0; j < rows; ++j) t1 += z1[j] * E1[j], t2 += z2[j] * E2[j];
            const double sc = std::norm(t1) + 0.5 * std::norm(t2);
            if (sc > best_score[a]) best_score[a] = sc, best_gamma[a] = -g_max + k * g_step;
        }
    }
    // Starts for the refinement: the search's best cells, each the best
    // within a tenth of the range around it.
    std::vector<int> starts;
    {
        std::vector<int> order(nL);
        for (int a = 0; a < nL; ++a) order[a] = a;
        std::sort(order.begin(), order.end(), [&](int x, int y) { return best_score[x] > best_score[y]; });
        const int apart = std::max(2, static_cast<int>(0.1 * range / L_step));
        for (int a : order) {
            if (starts.size() == 4) break;
            bool near = false;
            for (int b : starts) near = near || std::abs(a - b) < apart;
            if (!near) starts.push_back(a);
        }
    }
    // Levenberg-Marquardt over everything, from each start; the lowest sum
    // of squares wins.
    const int m = kPhaseParams + kLinear;
    auto normal_equations = [&](const std::vector<Sample>& data, const Phase& p, const Eigen::VectorXd& ln, Eigen::MatrixXd& N, Eigen::VectorXd& Jte) {
        N.setZero(m, m);
        Jte.setZero(m);
        std::vector<double> J(m);
        double sse = 0;
        for (const Sample& s : data) {
            const double phi = p.at(s);
            double dphi = 0;
            const double model = model_at(ln, phi, s.x, s.y, s.psi, &dphi);
            background_terms(s.x, s.y, &J[kPhaseParams]);
            harmonic_terms(phi, s.y, s.psi, &J[kPhaseParams + kBackground]);
            const double kap = p.k0 + p.k1 * s.y, dl = s.l - p.L, xs = s.x - p.x1 * s.y;
            J[0] = dphi * (-kap * xs);
            J[1] = dphi * (dl * xs);
            J[2] = dphi * (s.y * dl * xs);
            J[3] = dphi * s.y;
            J[4] = dphi * (-kap * dl * s.y);
            const double e = s.value - model;
            sse += e * e;
            for (int i = 0; i < m; ++i) {
                Jte(i) += J[i] * e;
                for (int j = i; j < m; ++j) N(i, j) += J[i] * J[j];
            }
        }
        N = N.selfadjointView<Eigen::Upper>();
        // The registration has the scale across and the columns' lean
        // nearly right: kappa0 within a few percent of 1, kappa1 and x1
        // small, held there as if by observations.
        const double w = static_cast<double>(data.size()) * 1e-4;
        const double prior[3][3] = {{1, 1.0, 0.02}, {2, 0.0, 0.05}, {4, 0.0, 0.05}};
        const double value[5] = {p.L, p.k0, p.k1, p.gamma, p.x1};
        for (const auto& pr : prior) {
            const int i = static_cast<int>(pr[0]);
            const double wi = w / (pr[2] * pr[2]);
            N(i, i) += wi;
            Jte(i) += wi * (pr[1] - value[i]);
            sse += wi * (pr[1] - value[i]) * (pr[1] - value[i]);
        }
        return sse;
    };
    auto refine = [&](const std::vector<Sample>& data, Phase ph, int iterations) {
        Eigen::VectorXd lin;
        double rss = solve_linear(data, ph, lin);
        double lambda = 1e-3;
        Eigen::MatrixXd JtJ(m, m);
        Eigen::VectorXd Jte(m);
    for (int it = 0; it < iterations; ++it) {
        rss = normal_equations(data, ph, lin, JtJ, Jte);
        bool improved = false;
        for (int tries = 0; tries < 8 && !improved; ++tries) {
            Eigen::MatrixXd A = JtJ;
            for (int i = 0; i < m; ++i) A(i, i) *= 1 + lambda;
            const Eigen::VectorXd step = A.ldlt().solve(Jte);
            Phase next{ph.L + step(0), ph.k0 + step(1), ph.k1 + step(2), ph.gamma + step(3), ph.x1 + step(4)};
            Eigen::VectorXd next_lin = lin + step.tail(m - kPhaseParams);
            // The residual with the step taken.
            double sse = 0;
            for (const Sample& s : data) {
                const double e = s.value - model_at(next_lin, next.at(s), s.x, s.y, s.psi, nullptr);
                sse += e * e;
            }
            {
                const double w = static_cast<double>(data.size()) * 1e-4;
                sse += w / (0.02 * 0.02) * (next.k0 - 1) * (next.k0 - 1) + w / (0.05 * 0.05) * next.k1 * next.k1 +
                       w / (0.05 * 0.05) * next.x1 * next.x1;
            }
            if (sse < rss) {
                improved = true;
                const bool small = std::abs(step(0)) < 1e-7;
                ph = next, lin = next_lin, rss = sse;
                lambda = std::max(lambda / 3, 1e-9);
                if (small) it = 1000;
            } else {
                lambda *= 8;
            }
        }
        if (!improved) break;
    }
        rss = normal_equations(data, ph, lin, JtJ, Jte);
        return std::tuple<Phase, Eigen::VectorXd, double>(ph, lin, rss);
    };
    Phase ph{};
    Eigen::VectorXd lin;
    Eigen::MatrixXd JtJ(m, m);
    Eigen::VectorXd Jte(m);
    double rss = 1e300;
    // Besides the search's best cells, starts spread over the pattern's
    // range: a weak moiré can lose the search to the noise.
    for (int k = 0; k < 5; ++k) {
        const int a = static_cast<int>(((0.25 * range + 0.1) + (0.1 + 0.2 * k) * range) / L_step);
        if (a >= 0 && a < nL) starts.push_back(a);
    }
    // Each start refined briefly on every fourth sample, the best one on all.
    std::vector<Sample> quarter;
    for (std::size_t i = 0; i < d.size(); i += 4) quarter.push_back(d[i]);
    Phase best_start{};
    for (int a0 : starts) {
        const Phase start{p_lo - 0.25 * range - 0.1 + a0 * L_step, 1, 0, best_gamma[a0], 0};
        const auto [end, end_lin, end_rss] = refine(quarter, start, 12);
        if (end_rss < rss) best_start = end, rss = end_rss;
    }
    std::tie(ph, lin, rss) = refine(d, best_start, 40);
    rss = normal_equations(d, ph, lin, JtJ, Jte);

    MoireFit fit;
    fit.samples = static_cast<int>(d.size());
    fit.lpi = ph.L, fit.gamma = ph.gamma, fit.kappa0 = ph.k0, fit.kappa1 = ph.k1, fit.x1 = ph.x1;
    const double dof = static_cast<double>(d.size()) - m;
    const double s2 = rss / dof;
    fit.residual = std::sqrt(s2);
    double amp2 = 0;
    for (int k = 0; k < 2 * kHarmonics; ++k) amp2 += 0.5 * lin(kBackground + k * kPowers) * lin(kBackground + k * kPowers);
    fit.amplitude = std::sqrt(amp2);

    // The residuals' correlation with the next sample along a row and down
    // a column of the grid.
    std::vector<double> res(d.size());
    for (std::size_t i = 0; i < d.size(); ++i) res[i] = d[i].value - model_at(lin, ph.at(d[i]), d[i].x, d[i].y, d[i].psi, nullptr);
    double cx = 0, cy = 0, c0 = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        c0 += res[i] * res[i];
        if (i + 1 < d.size() && d[i + 1].row == d[i].row && d[i + 1].col == d[i].col + 1) cx += res[i] * res[i + 1];
    }
    for (int j = 0; j + 1 < rows; ++j) {
        int a = row_start[j], b = row_start[j + 1];
        while (a < row_start[j + 1] && b < row_start[j + 2]) {
            if (d[a].col == d[b].col) cy += res[a] * res[b], ++a, ++b;
            else if (d[a].col < d[b].col) ++a;
            else ++b;
        }
    }
    const double rho_x = std::clamp(cx / c0, 0.0, 0.97), rho_y = std::clamp(cy / c0, 0.0, 0.97);
    const double widen = std::sqrt((1 + rho_x) / (1 - rho_x) * (1 + rho_y) / (1 - rho_y));
    const Eigen::MatrixXd cov = JtJ.ldlt().solve(Eigen::MatrixXd::Identity(m, m)) * s2;
    fit.uncertainty = std::sqrt(std::max(0.0, cov(0, 0))) * widen;
    return fit;
}

}  // namespace lenvra::pitch
